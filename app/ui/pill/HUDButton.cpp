/*
 * Draws a round button as a filled circle with a white symbol and accepts presses only inside that
 * circle. Enter and leave events track hover, which strengthens the fill; the prominent style uses
 * the recording red and the plain one translucent white.
 */
#include "app/ui/pill/HUDButton.h"

#include "app/ui/Appearance.h"
#include "app/ui/Symbol.h"

#include <QEnterEvent>
#include <QPainter>

HUDButton::HUDButton(QString system, bool prominent, QWidget* parent)
    : QAbstractButton(parent)
    , m_system(std::move(system))
    , m_prominent(prominent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setFixedSize(diameter, diameter);
}

void HUDButton::setHelp(const QString& help)
{
    setToolTip(help);
    setAccessibleName(help);
}

QColor HUDButton::fill(bool prominent, bool hovering)
{
    QColor color = prominent ? Appearance::recordingRed() : QColor(Qt::white);
    // Prominent is 85% opaque red, fully opaque on hover; plain is white at 16%, 30% on hover.
    if (prominent)
        color.setAlphaF(hovering ? 1.0f : 0.85f);
    else
        color.setAlphaF(hovering ? 0.3f : 0.16f);
    return color;
}

QSize HUDButton::sizeHint() const
{
    return {diameter, diameter};
}

void HUDButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill(m_prominent, m_hovering));
    painter.drawEllipse(QRectF(rect()));
    // A 10-point bold symbol: about ten pixels of ink in the middle of the circle.
    const QRectF symbol(QPointF(7, 7), QSizeF(10, 10));
    Symbol::paint(painter, m_system, symbol, Qt::white);
}

bool HUDButton::hitButton(const QPoint& pos) const
{
    // Tests the pixel's centre, hence the half-pixel shift, against the radius squared: 24 × 24 /
    // 4 = 144, and a press at (0, 12) gives d = (−11.5, 0.5), 132.5, inside.
    const QPointF d = QPointF(pos) + QPointF(0.5, 0.5) - QRectF(rect()).center();
    return d.x() * d.x() + d.y() * d.y() <= diameter * diameter / 4.0;
}

void HUDButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    update();
}

void HUDButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    update();
}
