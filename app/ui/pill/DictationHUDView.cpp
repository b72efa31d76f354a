/*
 * Draws the dictation pill and keeps it in step with the session. On each change signal from the
 * state it records the new status kind, eases the border toward that kind's colour, shows the dot,
 * meter and two buttons only while recording, and starts or stops the transcribing spinner. The
 * width is split into a leading zone for the symbol or dot, a trailing zone for the buttons and a
 * middle zone for text, or meter and clock; the caller gives the two zone widths. paintEvent draws
 * everything but the child widgets from the current state, and show and hide start and stop the
 * clock and spinner.
 */
#include "app/ui/pill/DictationHUDView.h"

#include "app/audio/Recorder.h"
#include "app/core/FileJobs.h"
#include "app/platform/MotionPreference.h"
#include "app/ui/Appearance.h"
#include "app/ui/Symbol.h"
#include "app/ui/VoiceMeter.h"
#include "app/ui/pill/HUDButton.h"
#include "app/ui/pill/HUDHostingView.h"
#include "app/ui/pill/RecordingDot.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace {

using Kind = AppState::AppStatus::Kind;

// Gap between the two buttons, and between the meter and the clock.
constexpr int buttonSpacing = 6;
constexpr int meterHeight = 20;
constexpr int middlePadding = 4;

// Green of the done symbol and the idle border, slightly different in dark mode.
QColor systemGreen(bool dark)
{
    return dark ? QColor(48, 209, 88) : QColor(52, 199, 89);
}

} // namespace

DictationHUDView::DictationHUDView(
    AppState& appState, VoiceMeterEngine::SampleSource meter, int leadingZone, int trailingZone, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_leadingZone(leadingZone)
    , m_trailingZone(trailingZone)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    resize(pillWidth, pillHeight);

    m_dot = new RecordingDot(this);
    m_meter = new VoiceMeter(this);
    m_meter->setMeterStyle(VoiceMeterStyle::bars);
    m_meter->setBarWidth(3);
    m_meter->setBarSpacing(2);
    m_meter->setColor(Appearance::recordingRed());
    m_meter->setSample(std::move(meter));
    // The desktop's reduce-motion choice steadies the dot and slows the meter, as it changes.
    setReduceMotion(MotionPreference::shared().reduceMotion());
    connect(
        &MotionPreference::shared(), &MotionPreference::reduceMotionChanged, this, &DictationHUDView::setReduceMotion);
    m_discard = new HUDButton(QStringLiteral("xmark"), false, this);
    m_stop = new HUDButton(QStringLiteral("stop.fill"), true, this);
    // The buttons hold a guarded pointer to the state, so a click after the state is destroyed
    // does nothing.
    QPointer<AppState> session(&appState);
    connect(m_discard, &HUDButton::clicked, this, [session] {
        if (session)
            session->discard();
    });
    connect(m_stop, &HUDButton::clicked, this, [session] {
        if (session)
            session->stopAndTranscribe();
    });

    // The border eases from the colour shown now to the new kind's colour over 180 ms, and each
    // step repaints.
    m_borderAnimation.setDuration(180);
    m_borderAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_borderAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_border = value.value<QColor>();
        update();
    });
    // The spinner value runs from 0 to 1 once a second and loops without end (loop count -1); each
    // tick repaints only the leading zone.
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(1.0);
    m_spin.setDuration(1000);
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(leadingRect()); });

    // The clock ticks while the pill is on screen, so a hidden pill costs no wake-ups; a precise
    // timer, since one firing early would show the previous second for a whole second.
    m_clock.setInterval(1000);
    m_clock.setTimerType(Qt::PreciseTimer);
    connect(&m_clock, &QTimer::timeout, this, [this] {
        // Only the clock area is repainted, and only while recording.
        if (m_kind == Kind::recording)
            update(elapsedRect());
    });

    // Any of these five signals re-runs refresh, which repaints the whole pill, so transcript,
    // delivery, ceiling and prompt changes reach the middle text.
    for (auto signal : {&AppState::statusChanged, &AppState::lastTranscriptChanged, &AppState::lastDeliveryChanged,
             &AppState::stoppedAtCeilingChanged, &AppState::pendingFilePromptChanged})
        connect(&appState, signal, this, &DictationHUDView::refresh);

    // Kind and border are set directly here, without animation, so the refresh below sees no
    // change of kind and starts no border animation.
    m_kind = appState.status().kind;
    m_border = borderColor(m_kind, Appearance::isDark(*this));
    retranslate();
    layoutChildren();
    refresh();
}

void DictationHUDView::setReduceMotion(bool reduce)
{
    m_reduceMotion = reduce;
    m_dot->setReduceMotion(reduce);
    m_meter->setReduceMotion(reduce);
}

int DictationHUDView::deliveryCode(AppState::Delivery delivery)
{
    // A value outside the switch falls through to 2, as none does.
    switch (delivery) {
    case AppState::Delivery::pasted:
        return 0;
    case AppState::Delivery::copiedOnly:
        return 1;
    case AppState::Delivery::none:
    case AppState::Delivery::shownInWindow:
        return 2;
    case AppState::Delivery::copiedFromFile:
        return 3;
    }
    return 2;
}

int DictationHUDView::wordCount(const QString& text)
{
    return FileJobs::wordCount(text);
}

QString DictationHUDView::statusLine(
    AppState::Delivery delivery, const QString& transcript, std::optional<RecordingCeiling::Reason> ceiling)
{
    // A transcript with no words reads "Done" whatever the delivery; otherwise, with no ceiling, a
    // pasted 12-word transcript reads "Pasted · 12 words".
    const int words = wordCount(transcript);
    const int code = deliveryCode(delivery);
    if (words < 1)
        return tr("Done");
    if (!ceiling) {
        switch (code) {
        case 0:
            return tr("Pasted · %1 words").arg(words);
        case 1:
            return tr("Copied — press Ctrl+V");
        case 3:
            return tr("Copied · %1 words").arg(words);
        default:
            return tr("Ready · %1 words").arg(words);
        }
    }
    // When a ceiling stopped the recording the word count is dropped: a paste after the length cap
    // reads "15 min max · pasted".
    const QString label = *ceiling == RecordingCeiling::Reason::maxLength ? tr("15 min max") : tr("Daily limit");
    QString word;
    switch (code) {
    case 0:
        word = tr("pasted");
        break;
    case 1:
        word = tr("press Ctrl+V");
        break;
    case 3:
        word = tr("copied");
        break;
    default:
        word = tr("ready");
        break;
    }
    return label + QStringLiteral(" · ") + word;
}

// Elapsed time is passed as seconds in a double: a start 75 500 ms before now gives 75.5, and no
// start gives 0.
QString DictationHUDView::elapsedText(const std::optional<QDateTime>& startedAt, const QDateTime& now)
{
    // A start in the future reads as none.
    return FileJobs::minutesSeconds(startedAt ? double(startedAt->msecsTo(now)) / 1000 : 0);
}

QColor DictationHUDView::borderColor(Kind kind, bool dark)
{
    // Idle green, recording red, transcribing faint white, error orange, each with its own alpha.
    switch (kind) {
    case Kind::idle:
        return Appearance::withAlpha(systemGreen(dark), 0.55);
    case Kind::recording:
        return Appearance::withAlpha(Appearance::recordingRed(), 0.75);
    case Kind::transcribing:
        return Appearance::withAlpha(Qt::white, 0.22);
    case Kind::error:
        return Appearance::withAlpha(Appearance::warningOrange(dark), 0.70);
    }
    return Qt::transparent;
}

QString DictationHUDView::middleText() const
{
    const AppState::AppStatus status = m_appState.status();
    switch (status.kind) {
    case Kind::recording:
        return {};
    case Kind::transcribing:
        // A pending file prompt means the session is still transcribing but waits on the user, so
        // the text asks for the answer instead of showing progress.
        return m_appState.pendingFilePrompt() ? tr("Waiting for your answer…") : tr("Transcribing…");
    case Kind::error:
        return status.message;
    case Kind::idle:
        // Idle shows the summary of the last dictation, so the pill still on screen after a paste
        // reports what happened.
        return statusLine(m_appState.lastDelivery(), m_appState.lastTranscript(), m_appState.stoppedAtCeiling());
    }
    return {};
}

void DictationHUDView::refresh()
{
    const Kind kind = m_appState.status().kind;
    // Only a real change of kind animates; starting from m_border, the colour shown now, keeps a
    // change that arrives mid-animation smooth.
    if (kind != m_kind) {
        m_kind = kind;
        m_borderAnimation.stop();
        m_borderAnimation.setStartValue(m_border);
        m_borderAnimation.setEndValue(borderColor(kind, Appearance::isDark(*this)));
        m_borderAnimation.start();
    }
    const bool recording = kind == Kind::recording;
    m_dot->setVisible(recording);
    m_meter->setVisible(recording);
    m_discard->setVisible(recording);
    m_stop->setVisible(recording);
    // updateSpinner reads m_kind, so it must come after the kind is stored above.
    updateSpinner();
    update();
}

void DictationHUDView::updateSpinner()
{
    // Visibility is checked too, so a hidden pill runs no spinner; the show and hide events call
    // this again.
    if (m_kind == Kind::transcribing && isVisible()) {
        // Not restarted while running, so repeated refreshes during transcription do not reset the
        // turning spoke.
        if (m_spin.state() != QAbstractAnimation::Running)
            m_spin.start();
    } else {
        m_spin.stop();
    }
}

QRect DictationHUDView::leadingRect() const
{
    return {0, 0, m_leadingZone, height()};
}

QRect DictationHUDView::middleRect() const
{
    // With zones of 40 and 64 in a 300-wide pill: QRect(40, 0, 196, 44), narrowed by 4 on each
    // side to x 44, width 188, right edge 231.
    return QRect(m_leadingZone, 0, width() - m_leadingZone - m_trailingZone, height())
        .adjusted(middlePadding, 0, -middlePadding, 0);
}

QRect DictationHUDView::trailingRect() const
{
    return {width() - m_trailingZone, 0, m_trailingZone, height()};
}

QRect DictationHUDView::elapsedRect() const
{
    const QRect middle = middleRect();
    // middle.right() + 1 is the first pixel past the middle, so with a right edge of 231 the
    // 30-wide clock spans x 202 to 231.
    return {middle.right() + 1 - elapsedWidth, 0, elapsedWidth, height()};
}

void DictationHUDView::layoutChildren()
{
    const QRect leading = leadingRect();
    // The dot is centred in the leading zone, then nudged one pixel right and down.
    m_dot->move(leading.center() - QPoint(RecordingDot::diameter, RecordingDot::diameter) / 2 + QPoint(1, 1));
    const QRect middle = middleRect();
    // The meter takes the middle less the gap and the clock: 188 − 6 − 30 = 152 wide, 20 high,
    // centred vertically.
    m_meter->setGeometry(
        middle.left(), (height() - meterHeight) / 2, middle.width() - buttonSpacing - elapsedWidth, meterHeight);
    const QRect trailing = trailingRect();
    // Both buttons form a row 2 × 24 + 6 = 54 wide, centred in the trailing zone: left = 236 + (64
    // − 54) / 2 = 241, top = (44 − 24) / 2 = 10, so the stop button sits at 271.
    const int row = 2 * HUDButton::diameter + buttonSpacing;
    const int left = trailing.left() + (trailing.width() - row) / 2;
    const int top = (height() - HUDButton::diameter) / 2;
    m_discard->move(left, top);
    m_stop->move(left + HUDButton::diameter + buttonSpacing, top);
}

void DictationHUDView::retranslate()
{
    m_discard->setHelp(tr("Discard"));
    m_stop->setHelp(tr("Stop and transcribe"));
}

void DictationHUDView::paintSpinner(QPainter& painter, const QRectF& rect) const
{
    // Eight spokes, the brightest one turning once a second.
    constexpr int spokes = 8;
    // Index of the brightest spoke: a value of 0.6 gives floor(4.8) = 4; the modulo turns a value
    // of 1.0 into spoke 0.
    const int head = int(std::floor(m_spin.currentValue().toDouble() * spokes)) % spokes;
    const QPointF centre = rect.center();
    const qreal outer = rect.width() / 2;
    const qreal inner = outer * 0.45;
    painter.save();
    for (int i = 0; i < spokes; ++i) {
        // Spokes behind the head fade: age 0 is fully opaque and age 7 is 1 − 0.8 = 20% opaque.
        const int age = (head - i + spokes) % spokes;
        QPen pen(Appearance::withAlpha(Qt::white, 1.0 - 0.8 * age / (spokes - 1)), rect.width() / 8, Qt::SolidLine,
            Qt::RoundCap);
        painter.setPen(pen);
        // Spoke 0 points straight up (−π/2), and the rest go clockwise on screen, since y grows
        // downward.
        const qreal angle = 2 * M_PI * i / spokes - M_PI / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(centre + direction * inner, centre + direction * outer);
    }
    painter.restore();
}

void DictationHUDView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(*this);
    const QRectF bounds = QRectF(rect());
    const QPainterPath capsule = HUDHostingView::capsule(bounds);

    // A neutral translucent layer stands in for the blurred material, darkened as the pill asks.
    painter.fillPath(capsule, QColor(58, 58, 62, 150));
    painter.fillPath(capsule, QColor(0, 0, 0, 107));

    const QRectF leading = leadingRect();
    // While recording, the leading zone is left to the dot child widget.
    switch (m_kind) {
    case Kind::idle:
        Symbol::paint(painter, QStringLiteral("checkmark.circle.fill"),
            QRectF(leading.center() - QPointF(8, 8), QSizeF(16, 16)), systemGreen(dark));
        break;
    case Kind::error:
        Symbol::paint(painter, QStringLiteral("exclamationmark.triangle.fill"),
            QRectF(leading.center() - QPointF(7.5, 7.5), QSizeF(15, 15)), Appearance::warningOrange(dark));
        break;
    case Kind::transcribing:
        paintSpinner(painter, QRectF(leading.center() - QPointF(8, 8), QSizeF(16, 16)));
        break;
    case Kind::recording:
        break;
    }

    if (m_kind == Kind::recording) {
        painter.setFont(Appearance::font(font(), 11, QFont::Medium));
        painter.setPen(Appearance::withAlpha(Qt::white, 0.75));
        // The clock text is computed from the recorder's start time at each paint, so the
        // one-second timer only has to trigger repaints.
        painter.drawText(elapsedRect(), Qt::AlignRight | Qt::AlignVCenter,
            elapsedText(m_appState.recorder().startedAt(), QDateTime::currentDateTime()));
    } else {
        const QFont text = Appearance::font(font(), 12, QFont::Medium);
        painter.setFont(text);
        painter.setPen(Qt::white);
        const QRect middle = middleRect();
        // Elided on the right to the middle's width, so a long error message stays on one line.
        const QString line = QFontMetrics(text).elidedText(middleText(), Qt::ElideRight, middle.width());
        painter.drawText(middle, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
    }

    // The border, one point wide, inside the edge.
    painter.setPen(QPen(m_border, 1));
    painter.setBrush(Qt::NoBrush);
    // A 1-pixel pen centred on the outer edge would lose half its width; the half-pixel inset
    // keeps the whole stroke visible.
    painter.drawPath(HUDHostingView::capsule(bounds.adjusted(0.5, 0.5, -0.5, -0.5)));
}

void DictationHUDView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The zones derive from the current width and height, so the children are placed again on
    // every resize.
    layoutChildren();
}

void DictationHUDView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Starting the clock only here keeps it idle while hidden; hideEvent stops it.
    m_clock.start();
    updateSpinner();
}

void DictationHUDView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_clock.stop();
    updateSpinner();
}

void DictationHUDView::changeEvent(QEvent* event)
{
    // A language change rewrites the buttons' help and repaints, which picks up the translated
    // middle text.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        update();
    }
    QWidget::changeEvent(event);
}
