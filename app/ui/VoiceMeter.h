#pragma once

#include "app/ui/VoiceMeterStyle.h"
#include "kit/audio/spectrum/VoiceMeterEngine.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

#include <span>
#include <vector>

class QPainter;

// The live voice meter: 28 mirrored bars fed by a VoiceMeterEngine that polls the recorder while
// the meter is shown. Decorative, so hidden from assistive technologies.
class VoiceMeter : public QWidget {
    Q_OBJECT
public:
    explicit VoiceMeter(QWidget* parent = nullptr);

    void setSample(VoiceMeterEngine::SampleSource sample);
    void setBarWidth(qreal width);
    void setBarSpacing(qreal spacing);
    void setColor(const QColor& color);
    void setMeterStyle(VoiceMeterStyle style);
    // Polls at 20 Hz instead of 60 Hz; applied at the next show.
    void setReduceMotion(bool reduce);

    qreal barWidth() const { return m_barWidth; }
    qreal barSpacing() const { return m_barSpacing; }
    QColor color() const { return m_color; }
    VoiceMeterStyle meterStyle() const { return m_style; }
    bool reduceMotion() const { return m_reduceMotion; }
    const VoiceMeterEngine& engine() const { return m_engine; }

    QSize sizeHint() const override;

    // Horizontal layout of n bars in a canvas `width` wide: shrunk proportionally when the natural
    // width does not fit, and centred.
    struct Layout {
        qreal barWidth; // b
        qreal step;
        qreal left;
        qreal usedWidth;
    };
    static Layout layout(qreal width, int count, qreal barWidth, qreal barSpacing);
    // The rounded bars (silent ones as dots of diameter b), each with corner radius b / 2.
    static std::vector<QRectF> barRects(
        std::span<const double> values, QSizeF canvas, qreal barWidth, qreal barSpacing);
    // The closed ribbon outline; empty with fewer than three points.
    static QPainterPath ribbonPath(std::span<const double> values, QSizeF canvas, qreal barWidth, qreal barSpacing);
    static void paint(QPainter& painter, std::span<const double> values, QSizeF canvas, qreal barWidth,
        qreal barSpacing, const QColor& color, VoiceMeterStyle style);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    VoiceMeterEngine m_engine;
    VoiceMeterEngine::SampleSource m_sample;
    qreal m_barWidth = 3;
    qreal m_barSpacing = 2;
    QColor m_color {14, 92, 69};
    VoiceMeterStyle m_style = VoiceMeterStyle::bars;
    bool m_reduceMotion = false;
};
