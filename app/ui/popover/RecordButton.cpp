/*
 * Draws the round dictation button and drives it from AppState. A click calls toggle, and status
 * or recording changes call refresh, which sets the enabled state, the tooltip and the pulsing
 * ring. Two animations feed paintEvent: m_scaleAnimation moves m_scale toward the hover size and
 * back, and m_ring loops from 0 to 1 to grow the ring. Hit testing follows the painted circle, and
 * show and hide events also call refresh so the ring runs only while the button is visible.
 */
#include "app/ui/popover/RecordButton.h"

#include "app/core/AppState.h"
#include "app/ui/Appearance.h"
#include "app/ui/Symbol.h"
#include "app/ui/popover/PopoverStyle.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

using Kind = AppState::AppStatus::Kind;

} // namespace

RecordButton::RecordButton(AppState& appState, QWidget* parent)
    : QAbstractButton(parent)
    , m_appState(appState)
{
    setCursor(Qt::PointingHandCursor);
    // StrongFocus makes the button reachable by Tab and by click, unlike IconButton, which takes
    // Tab focus only.
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());

    // A 120 ms ease-out covers both the hover growth and the shrink back.
    m_scaleAnimation.setDuration(120);
    m_scaleAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_scaleAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_scale = value.toReal();
        update();
    });
    m_ring.setStartValue(0.0);
    m_ring.setEndValue(1.0);
    m_ring.setDuration(1200);
    // A loop count of -1 repeats forever; refresh stops the ring once the status leaves recording
    // or the button is hidden.
    m_ring.setLoopCount(-1);
    m_ring.setEasingCurve(QEasingCurve::OutQuad);
    // Each ring step only repaints; paintEvent reads currentValue itself.
    connect(&m_ring, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));

    // The button keeps no recording state of its own; each click goes straight to AppState.
    connect(this, &QAbstractButton::clicked, this, [this] { m_appState.toggle(true); });
    connect(&m_appState, &AppState::statusChanged, this, &RecordButton::refresh);
    connect(&m_appState, &AppState::isRecordingChanged, this, &RecordButton::refresh);
    refresh();
}

QSize RecordButton::sizeHint() const
{
    // Room for the ring at its largest.
    const int side = int(std::ceil(diameter * ringScale)) + 6;
    return {side, side};
}

QString RecordButton::systemName() const
{
    // Idle and error share the microphone symbol; recording shows stop and transcribing shows an
    // ellipsis.
    switch (m_appState.status().kind) {
    case Kind::recording:
        return QStringLiteral("stop.fill");
    case Kind::transcribing:
        return QStringLiteral("ellipsis");
    case Kind::idle:
    case Kind::error:
        break;
    }
    return QStringLiteral("mic.fill");
}

void RecordButton::refresh()
{
    const bool transcribing = m_appState.status().kind == Kind::transcribing;
    // Disabled while transcribing, so clicks cannot toggle in the middle of a transcription.
    setEnabled(!transcribing);
    const QString help = m_appState.isRecording() ? tr("Stop and transcribe") : tr("Start dictating");
    setToolTip(help);
    setAccessibleName(help);
    // The ring runs only while someone can see it.
    if (m_appState.status().kind == Kind::recording && isVisible()) {
        // A running ring is not restarted, so repeated refreshes keep the pulse's phase.
        if (m_ring.state() != QAbstractAnimation::Running)
            m_ring.start();
    } else {
        m_ring.stop();
    }
    // Called here too, because entering or leaving transcribing changes the target scale.
    animateScale();
    update();
}

void RecordButton::animateScale()
{
    const bool transcribing = m_appState.status().kind == Kind::transcribing;
    // Hover grows the button to hoverScale unless it is transcribing; otherwise the target is 1.0.
    const qreal target = m_hovering && !transcribing ? hoverScale : 1.0;
    // Already heading to this target: let it finish instead of restarting it.
    if (qFuzzyCompare(m_scaleAnimation.endValue().toReal(), target)
        && m_scaleAnimation.state() == QAbstractAnimation::Running)
        return;
    m_scaleAnimation.stop();
    // Already at the target, for example on leaving before any growth began, so there is nothing
    // to animate.
    if (qFuzzyCompare(m_scale, target))
        return;
    // Starts from the current m_scale, so a reversal in mid-animation carries on from where the
    // button is.
    m_scaleAnimation.setStartValue(m_scale);
    m_scaleAnimation.setEndValue(target);
    m_scaleAnimation.start();
}

bool RecordButton::hitButton(const QPoint& pos) const
{
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    // A click counts only inside the circle at its current scale; the square's corners do not
    // react.
    return std::hypot(d.x(), d.y()) <= diameter * m_scale / 2;
}

void RecordButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const Kind kind = m_appState.status().kind;
    const QColor red = Appearance::recordingRed();
    const QColor accent = PopoverStyle::accent(palette());

    if (isPulsing()) {
        const qreal t = m_ring.currentValue().toReal();
        // The radius grows from diameter/2 at t = 0 to diameter/2 × ringScale at t = 1, while the
        // alpha fades from 0.55 to 0; at t = 0.5 the alpha is 0.275.
        const qreal radius = diameter / 2 * (1 + (ringScale - 1) * t);
        QColor ring = red;
        ring.setAlphaF(0.55 * (1 - t));
        painter.setPen(QPen(ring, 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, radius, radius);
    }

    const qreal radius = diameter / 2 * m_scale;
    QColor fill = kind == Kind::recording ? red : accent;
    if (kind == Kind::transcribing) {
        // Transcribing swaps the fill for a neutral tint, and no shadow is drawn in that state.
        fill = PopoverStyle::tint(palette(), Appearance::isDark(palette()) ? 0.18 : 0.12);
    } else if (isDown()) {
        // darker(112) makes the fill 12% darker while the button is pressed.
        fill = fill.darker(112);
    }
    // A soft shadow lifts the button off the popover.
    if (kind != Kind::transcribing) {
        const QPointF shadowCentre = centre + QPointF(0, 2);
        const qreal blur = 7;
        QRadialGradient shadow(shadowCentre, radius + blur);
        QColor dark = fill.darker(180);
        dark.setAlphaF(Appearance::isDark(palette()) ? 0.45 : 0.28);
        QColor clear = dark;
        clear.setAlphaF(0);
        // The shadow stays solid up to just inside the button's edge, then fades to clear across
        // the 7-pixel blur; a radius of 30 puts that stop at 30/37 − 0.04 ≈ 0.77.
        shadow.setColorAt(radius / (radius + blur) - 0.04, dark);
        shadow.setColorAt(1, clear);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawEllipse(shadowCentre, radius + blur, radius + blur);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);

    // The focus ring is drawn for Tab focus only, as m_keyboardFocus is set in focusInEvent.
    if (hasFocus() && m_keyboardFocus) {
        QColor focus = accent;
        focus.setAlphaF(0.5);
        painter.setPen(QPen(focus, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, radius + 3, radius + 3);
    }

    const QColor symbol = kind == Kind::transcribing ? PopoverStyle::secondary(palette()) : QColor(Qt::white);
    // The stop symbol is drawn at 22 pixels, the others at 28.
    const qreal side = kind == Kind::recording ? 22 : 28;
    Symbol::paint(painter, systemName(), QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), symbol);
}

// Refreshing on show and hide makes the ring start and stop with visibility.
void RecordButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    refresh();
}

void RecordButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    refresh();
}

void RecordButton::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void RecordButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    animateScale();
    QAbstractButton::enterEvent(event);
}

void RecordButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    animateScale();
    QAbstractButton::leaveEvent(event);
}

void RecordButton::changeEvent(QEvent* event)
{
    // The tooltip and accessible name are translated in refresh.
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QAbstractButton::changeEvent(event);
}
