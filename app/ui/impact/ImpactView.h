#pragma once

#include "app/history/ImpactModel.h"

#include <QDateTime>
#include <QScrollArea>

#include <array>
#include <functional>

class PeriodPicker;
class QLabel;
class QPushButton;
class QStackedWidget;
class TranscriptionHistory;
class WordsChart;

// The Impact tab: what dictation saved the user over the chosen period (30 days at first), from
// the history alone, with a chart of words per day. Every figure is worked out afresh whenever the
// history, the period, the language or the sharing choice changes, and when the page is shown.
class ImpactView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int maximumContentWidth = 720;

    explicit ImpactView(TranscriptionHistory& history, QWidget* parent = nullptr);

    ImpactPeriod period() const;
    void setPeriod(ImpactPeriod period);
    // What "now" is (tests pin it); the system clock by default.
    void setClock(std::function<QDateTime()> clock);

    // The figures and texts shown now.
    const ImpactModel& model() const { return m_model; }
    PeriodPicker* picker() const { return m_picker; }
    WordsChart* chart() const { return m_chart; }
    QPushButton* emptyHint() const { return m_emptyHint; }
    bool emptyStateShown() const;
    bool trainingNoteShown() const;

public slots:
    void refresh();

signals:
    // The empty state's hint was clicked: the window shows the Dictate tab.
    void dictateRequested();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        QLabel* title = nullptr;
        QLabel* words = nullptr;
        QLabel* detail = nullptr;
        QLabel* note = nullptr;
    };
    QWidget* buildFigures();
    QWidget* buildEmptyState();
    Row buildRow(QWidget* parent, class QVBoxLayout* layout);
    void applyRow(const Row& row, const ImpactModel::BreakdownRow& model);

    TranscriptionHistory& m_history;
    std::function<QDateTime()> m_clock;
    ImpactModel m_model;

    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    PeriodPicker* m_picker = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_figures = nullptr;
    QWidget* m_empty = nullptr;

    QLabel* m_headlineTitle = nullptr;
    QLabel* m_headlineValue = nullptr;
    QLabel* m_headlineSubtitle = nullptr;
    QLabel* m_timeSavedValue = nullptr;
    QLabel* m_timeSavedLabel = nullptr;
    WordsChart* m_chart = nullptr;
    std::array<QLabel*, 3> m_tileValues {};
    std::array<QLabel*, 3> m_tileLabels {};
    QLabel* m_breakdownTitle = nullptr;
    Row m_english;
    Row m_amharic;
    QLabel* m_streakSymbol = nullptr;
    QLabel* m_streakText = nullptr;
    QLabel* m_activeDays = nullptr;
    QWidget* m_trainingCard = nullptr;
    QLabel* m_trainingNote = nullptr;
    QLabel* m_footerTotals = nullptr;
    QLabel* m_footerEstimate = nullptr;

    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyBody = nullptr;
    QPushButton* m_emptyHint = nullptr;
};
