/*
 * Draws a fixed-size red dot whose opacity a looping animation drives. Showing and hiding the
 * widget switch breathing on and off, and apply() reconciles that with the reduce-motion property.
 * It either starts the animation or stops it and resets the dot to full opacity.
 */
#include "app/ui/pill/RecordingDot.h"

#include "app/ui/Appearance.h"

#include <QPainter>

#include <cmath>

RecordingDot::RecordingDot(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // One full breath (out and back) per loop; a cosine makes both halves ease in and out.
    m_breath.setStartValue(0.0);
    m_breath.setEndValue(1.0);
    m_breath.setDuration(2 * breathMilliseconds);
    m_breath.setLoopCount(-1);
    connect(&m_breath, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Value 0 gives depth 0, so opacity 1. Value 0.5, reached at 900 ms, gives depth 1, so
        // opacity is 1 − 0.55 × 1 = 0.45. Value 1 is back at depth 0.
        const double depth = 0.5 - 0.5 * std::cos(2 * M_PI * value.toDouble());
        m_opacity = 1 - (1 - dimOpacity) * depth;
        update();
    });
}

void RecordingDot::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    apply();
}

QSize RecordingDot::sizeHint() const
{
    return {diameter, diameter};
}

void RecordingDot::apply()
{
    if (m_breathing && !m_reduceMotion) {
        // Starting only when the animation is not already running keeps a repeated show from
        // restarting the breath mid-cycle.
        if (m_breath.state() != QAbstractAnimation::Running)
            m_breath.start();
        return;
    }
    m_breath.stop();
    // Stopping leaves the last animated opacity in place, so it is set back to 1 and the dot is
    // repainted.
    m_opacity = 1;
    update();
}

void RecordingDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(m_opacity);
    painter.setBrush(Appearance::recordingRed());
    painter.drawEllipse(QRectF(rect()));
}

void RecordingDot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_breathing = true;
    apply();
}

void RecordingDot::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_breathing = false;
    apply();
}
