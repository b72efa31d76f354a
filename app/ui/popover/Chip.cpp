/*
 * Paints a checkable capsule button whose selected look fades in and out. Each toggle starts a 160
 * ms animation of m_selection toward 0 or 1. paintEvent uses that value both as the opacity of the
 * accent fill and to blend the text from the primary colour toward white. Hover and press deepen
 * the background tint, and a focus ring shows only for Tab focus.
 */
#include "app/ui/popover/Chip.h"

#include "app/ui/Appearance.h"
#include "app/ui/popover/PopoverStyle.h"

#include <QFocusEvent>
#include <QPainter>

namespace {

constexpr int chipHeight = 28;
constexpr int padding = 9;

} // namespace

Chip::Chip(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFont(Appearance::font(font(), PopoverStyle::calloutSize));
    // Each chip gets its title's width and an equal share of what is left.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_fade.setDuration(160);
    m_fade.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_selection = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, [this](bool selected) {
        // Starting from the current m_selection lets a toggle mid-fade reverse smoothly. While
        // hidden the value jumps instead, so the next show paints the settled state.
        m_fade.stop();
        if (!isVisible()) {
            m_selection = selected ? 1 : 0;
            return;
        }
        m_fade.setStartValue(m_selection);
        m_fade.setEndValue(selected ? 1.0 : 0.0);
        m_fade.start();
    });
}

QSize Chip::sizeHint() const
{
    // The width is the title's advance plus 9 px on each side. For example, a 50 px title asks for
    // 68 × 28.
    return {QFontMetrics(font()).horizontalAdvance(text()) + 2 * padding, chipHeight};
}

QSize Chip::minimumSizeHint() const
{
    return {2 * padding, chipHeight};
}

void Chip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge inside the widget.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = capsule.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(PopoverStyle::tint(palette(), m_hovering || isDown() ? 0.12 : 0.06));
    painter.drawRoundedRect(capsule, radius, radius);
    if (m_selection > 0) {
        painter.setOpacity(m_selection);
        painter.setBrush(PopoverStyle::accent(palette()));
        painter.drawRoundedRect(capsule, radius, radius);
        painter.setOpacity(1);
    }
    const QColor plain = PopoverStyle::primary(palette());
    // At m_selection 0.5, a primary red of 40 becomes 40 + 215 × 0.5 = 147 after truncation.
    const auto mix = [this](int from, int to) { return int(from + (to - from) * m_selection); };
    const QColor textColor(mix(plain.red(), 255), mix(plain.green(), 255), mix(plain.blue(), 255));
    if (hasFocus() && m_keyboardFocus) {
        QColor focus = PopoverStyle::accent(palette());
        focus.setAlphaF(0.6);
        painter.setPen(QPen(focus, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(capsule.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    painter.setPen(textColor);
    const QRect inner = rect().adjusted(4, 0, -4, 0);
    // Text wider than the 4 px-inset box is cut with an ellipsis at the right.
    painter.drawText(inner, Qt::AlignCenter, QFontMetrics(font()).elidedText(text(), Qt::ElideRight, inner.width()));
}

void Chip::focusInEvent(QFocusEvent* event)
{
    // A ring for keyboard focus only, not for the focus a popup hands its first control.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void Chip::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void Chip::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}
