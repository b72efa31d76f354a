/*
 * Draws the rounded card with a stepped drop shadow, either as a widget that keeps room for the
 * shadow around itself or through the static paint, which any painter can use.
 */
#include "app/ui/main/MvxCard.h"

#include "app/ui/Appearance.h"

#include <QPainter>
#include <QPainterPath>

MvxCard::MvxCard(qreal radius, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
{
}

QColor MvxCard::cardColor(bool dark)
{
    return dark ? QColor(31, 32, 28) : QColor(Qt::white);
}

QMargins MvxCard::shadowMargins()
{
    // With blur 12 and offset 4, blur here is 6, giving margins of 6 left, 4 top, 6 right and 10
    // bottom. The widest shadow step has spread 6 and is moved 4 down, so it reaches 2 above the
    // card and 10 below it, inside these margins.
    const int blur = int(shadowBlur / 2);
    return {blur, blur - int(shadowOffsetY / 2), blur, blur + int(shadowOffsetY)};
}

void MvxCard::paint(QPainter& painter, const QRectF& card, qreal radius, bool dark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The blur as stacked translucent outlines: cheap, and the same on every backend.
    const int steps = int(shadowBlur / 2);
    for (int i = steps; i >= 1; --i) {
        const qreal spread = i;
        // Steps run from the widest outline inward, each painted over the last. With 6 steps,
        // alpha goes from about 0.0033 at spread 6 to 0.02 at spread 1, so the shadow darkens
        // towards the card.
        const qreal alpha = shadowOpacity * 2.0 / steps * (1.0 - qreal(i - 1) / steps);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, float(alpha)));
        painter.drawRoundedRect(card.translated(0, shadowOffsetY).adjusted(-spread, -spread, spread, spread),
            radius + spread, radius + spread);
    }
    painter.setBrush(cardColor(dark));
    painter.drawRoundedRect(card, radius, radius);
    painter.restore();
}

void MvxCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The card is the widget's rect less the shadow margins, which keeps the whole shadow inside
    // the widget.
    paint(painter, QRectF(rect()).marginsRemoved(QMarginsF(shadowMargins())), m_radius, Appearance::isDark(*this));
}
