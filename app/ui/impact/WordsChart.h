#pragma once

#include "app/history/DailyWords.h"

#include <QWidget>

// The impact page's bar chart: words per day over the chosen period, in the accent colour, with
// the period's first and last day under it. Hovering a bar tells its day and words.
class WordsChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int chartHeight = 96;

    explicit WordsChart(QWidget* parent = nullptr);

    const DailyWords& data() const { return m_data; }
    void setData(DailyWords data);
    // The bar's rectangle (its full height of the plot, not only the filled part).
    QRectF barSlot(qsizetype bar) const;
    // The caption above the bars: "Words per day" (or per several days).
    QString caption() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF plot() const;
    QFont captionFont() const;
    QString dayText(const QDate& day) const;

    DailyWords m_data;
};
