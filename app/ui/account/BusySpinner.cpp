/*
 * Draws a turning arc as a busy indicator. A timer advances the angle and repaints, and it runs
 * only between show and hide, so a hidden spinner does not tick.
 */
#include "app/ui/account/BusySpinner.h"

#include <QPainter>

BusySpinner::BusySpinner(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Steps of 30 degrees every 50 ms make one turn in 600 ms, and the modulo keeps the angle
        // between 0 and 330.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void BusySpinner::showEvent(QShowEvent* event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void BusySpinner::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of 2 keeps the 2-pixel pen inside the widget.
    const QRectF arc = QRectF(rect()).adjusted(2, 2, -2, -2);
    // The track is a full circle in the placeholder colour at 30% opacity.
    QColor track = palette().color(QPalette::PlaceholderText);
    track.setAlphaF(0.3f);
    painter.setPen(QPen(track, 2));
    painter.drawEllipse(arc);
    // A 100-degree round-capped arc moves over the track, and the negated start makes it turn
    // clockwise.
    painter.setPen(QPen(palette().color(QPalette::PlaceholderText), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise.
    painter.drawArc(arc, -m_angle * 16, 100 * 16);
}
