#pragma once

#include "app/core/AppState.h"
#include "app/core/RecordingCeiling.h"
#include "kit/audio/spectrum/VoiceMeterEngine.h"

#include <QColor>
#include <QDateTime>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class HUDButton;
class RecordingDot;
class VoiceMeter;

// The pill itself, 300 × 44: a leading symbol, a middle line (meter and clock, a progress text,
// the error or the delivery summary) and, while recording, the discard and stop buttons.
// It follows every published change of the session.
class DictationHUDView : public QWidget {
    Q_OBJECT
public:
    static constexpr int pillWidth = 300;
    static constexpr int pillHeight = 44;
    static constexpr int elapsedWidth = 30;

    DictationHUDView(AppState& appState, VoiceMeterEngine::SampleSource meter, int leadingZone, int trailingZone,
        QWidget* parent = nullptr);

    int leadingZone() const { return m_leadingZone; }
    int trailingZone() const { return m_trailingZone; }
    // Steadies the dot and slows the meter; Qt cannot read the desktop's setting.
    void setReduceMotion(bool reduce);
    bool reduceMotion() const { return m_reduceMotion; }

    // The delivery summary shown once a dictation is done, in the interface language.
    static QString statusLine(
        AppState::Delivery delivery, const QString& transcript, std::optional<RecordingCeiling::Reason> ceiling);
    // pasted 0, copied only 1, none or shown in a window 2, copied from a file 3.
    static int deliveryCode(AppState::Delivery delivery);
    // Pieces between spaces and line breaks; tabs do not separate words.
    static int wordCount(const QString& text);
    // Minutes and seconds since the start, "m:ss"; "0:00" without a start or before it.
    static QString elapsedText(const std::optional<QDateTime>& startedAt, const QDateTime& now);
    static QColor borderColor(AppState::AppStatus::Kind kind, bool dark);

    // What the middle zone says now; empty while recording, when it shows the meter.
    QString middleText() const;
    HUDButton* discardButton() const { return m_discard; }
    HUDButton* stopButton() const { return m_stop; }
    RecordingDot* recordingDot() const { return m_dot; }
    VoiceMeter* meter() const { return m_meter; }

    QSize sizeHint() const override { return {pillWidth, pillHeight}; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void layoutChildren();
    void retranslate();
    void updateSpinner();
    QRect leadingRect() const;
    QRect middleRect() const;
    QRect trailingRect() const;
    QRect elapsedRect() const;
    void paintSpinner(QPainter& painter, const QRectF& rect) const;

    AppState& m_appState;
    int m_leadingZone;
    int m_trailingZone;
    bool m_reduceMotion = false;
    AppState::AppStatus::Kind m_kind = AppState::AppStatus::Kind::idle;
    QColor m_border;
    QVariantAnimation m_borderAnimation;
    QVariantAnimation m_spin;
    QTimer m_clock;
    RecordingDot* m_dot = nullptr;
    VoiceMeter* m_meter = nullptr;
    HUDButton* m_discard = nullptr;
    HUDButton* m_stop = nullptr;
};
