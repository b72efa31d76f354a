/*
 * Paints a fixed 24-by-24 button: a rounded tint appears while hovered, pressed or holding
 * keyboard focus, and a 14-pixel symbol is drawn in the chosen colour or the palette's secondary
 * one. The enter, leave and focus handlers set flags that paintEvent reads, and each setter calls
 * update so a change is repainted.
 */
#include "app/ui/popover/IconButton.h"

#include "app/ui/Symbol.h"
#include "app/ui/popover/PopoverStyle.h"

#include <QFocusEvent>
#include <QPainter>

IconButton::IconButton(const QString& systemName, QWidget* parent)
    : QAbstractButton(parent)
    , m_systemName(systemName)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Called from the constructor, so this uses IconButton's own sizeHint even if a subclass
    // overrides it.
    setFixedSize(sizeHint());
}

void IconButton::setSystemName(const QString& name)
{
    // Same name: no repaint needed.
    if (m_systemName == name)
        return;
    m_systemName = name;
    update();
}

void IconButton::setHelp(const QString& help)
{
    setToolTip(help);
    setAccessibleName(help);
}

void IconButton::setSymbolColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel on each side, so a 24×24 button gets a 22×22 highlight.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if ((m_hovering || isDown() || (hasFocus() && m_keyboardFocus)) && isEnabled()) {
        painter.setPen(Qt::NoPen);
        // Pressed gets a stronger tint (0.16) than hover or focus (0.09).
        painter.setBrush(PopoverStyle::tint(palette(), isDown() ? 0.16 : 0.09));
        painter.drawRoundedRect(r, 6, 6);
    }
    QColor color = m_color.value_or(PopoverStyle::secondary(palette()));
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * 0.4);
    const qreal side = 14;
    Symbol::paint(
        painter, m_systemName, QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side), color);
}

void IconButton::focusInEvent(QFocusEvent* event)
{
    // Only Tab or Backtab counts as keyboard focus; focus from a click or from a popup leaves the
    // highlight off.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void IconButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}
