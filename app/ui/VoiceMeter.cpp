/*
 * Draws a row of level bars, or a mirrored ribbon, from the engine's bar values and repaints
 * whenever the engine reports new bars. Polling runs only while the widget is shown: showEvent
 * starts the engine with the stored sample source and motion setting, and hideEvent stops it. The
 * geometry lives in static functions that take the values and canvas as arguments, so the same
 * drawing can run without a live widget.
 */
#include "app/ui/VoiceMeter.h"

#include "app/platform/MotionPreference.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Reports the meter as invisible so screen readers skip it.
class HiddenAccessible : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::NoRole)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        s.focusable = false;
        return s;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface* hiddenMeterFactory(const QString& className, QObject* object)
{
    // Matched by class name, so only VoiceMeter objects get the hidden interface. Returning null
    // for anything else lets Qt try its other factories.
    if (className == QLatin1String("VoiceMeter") && object != nullptr && object->isWidgetType())
        return new HiddenAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// Control point `c` limited to the box spanned by the two points its curve joins.
QPointF clampTo(QPointF c, QPointF a, QPointF b)
{
    return {std::clamp(c.x(), std::min(a.x(), b.x()), std::max(a.x(), b.x())),
        std::clamp(c.y(), std::min(a.y(), b.y()), std::max(a.y(), b.y()))};
}

// Joins the points with cubic curves whose control points lie a sixth of the neighbouring
// difference away, clamped so the curve never overshoots a point.
void addSmoothCurve(QPainterPath& path, const std::vector<QPointF>& p)
{
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        // At either end the missing neighbour is replaced by the endpoint itself, so the first and
        // last tangents use a one-sided difference.
        const QPointF before = p[i == 0 ? 0 : i - 1];
        const QPointF after = p[std::min(i + 2, p.size() - 1)];
        const QPointF c1 = clampTo(p[i] + (p[i + 1] - before) / 6.0, p[i], p[i + 1]);
        const QPointF c2 = clampTo(p[i + 1] - (after - p[i]) / 6.0, p[i], p[i + 1]);
        path.cubicTo(c1, c2, p[i + 1]);
    }
}

} // namespace

VoiceMeter::VoiceMeter(QWidget* parent)
    : QWidget(parent)
{
    // A function-local static runs the lambda once per process, so the factory is installed a
    // single time however many meters are built.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(hiddenMeterFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    connect(&m_engine, &VoiceMeterEngine::barsChanged, this, qOverload<>(&QWidget::update));
    setReduceMotion(MotionPreference::shared().reduceMotion());
    connect(&MotionPreference::shared(), &MotionPreference::reduceMotionChanged, this, &VoiceMeter::setReduceMotion);
}

void VoiceMeter::setSample(VoiceMeterEngine::SampleSource sample)
{
    m_sample = std::move(sample);
    // A hidden meter only stores the source; showEvent starts the engine with it later.
    if (isVisible())
        m_engine.start(m_sample, m_reduceMotion);
}

void VoiceMeter::setBarWidth(qreal width)
{
    m_barWidth = width;
    update();
}

void VoiceMeter::setBarSpacing(qreal spacing)
{
    m_barSpacing = spacing;
    update();
}

void VoiceMeter::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void VoiceMeter::setMeterStyle(VoiceMeterStyle style)
{
    m_style = style;
    update();
}

void VoiceMeter::setReduceMotion(bool reduce)
{
    // Only stored: the engine picks it up at its next start, whether from showEvent or from
    // setSample while visible.
    m_reduceMotion = reduce;
}

QSize VoiceMeter::sizeHint() const
{
    const qreal natural = (m_barWidth + m_barSpacing) * VoiceMeterEngine::barCount - m_barSpacing;
    return {static_cast<int>(std::ceil(natural)), 24};
}

VoiceMeter::Layout VoiceMeter::layout(qreal width, int count, qreal barWidth, qreal barSpacing)
{
    const qreal natural = (barWidth + barSpacing) * count - barSpacing;
    // The shrink factor k drops below 1 only when the natural width overflows: a natural width of
    // 10 in a width of 8 gives k = 0.8, which scales bar width and spacing alike. A wider canvas
    // keeps k = 1, and the leftover is split into equal margins through left.
    const qreal k = (natural > 0 && width < natural) ? width / natural : 1.0;
    Layout l {};
    l.barWidth = barWidth * k;
    l.step = (barWidth + barSpacing) * k;
    l.usedWidth = count * l.step - barSpacing * k;
    l.left = (width - l.usedWidth) / 2;
    return l;
}

std::vector<QRectF> VoiceMeter::barRects(
    std::span<const double> values, QSizeF canvas, qreal barWidth, qreal barSpacing)
{
    const Layout l = layout(canvas.width(), static_cast<int>(values.size()), barWidth, barSpacing);
    const qreal height = canvas.height();
    std::vector<QRectF> rects;
    rects.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A bar is never shorter than its width, so a zero value draws a round dot. Each bar is
        // centred vertically on the canvas midline.
        const qreal h = std::max(values[i] * height, l.barWidth);
        rects.emplace_back(l.left + static_cast<qreal>(i) * l.step, height / 2 - h / 2, l.barWidth, h);
    }
    return rects;
}

QPainterPath VoiceMeter::ribbonPath(std::span<const double> values, QSizeF canvas, qreal barWidth, qreal barSpacing)
{
    const Layout l = layout(canvas.width(), static_cast<int>(values.size()), barWidth, barSpacing);
    const qreal mid = canvas.height() / 2;
    // Stopping half a pixel short of the midline leaves room for half of the 1-pixel stroke. The
    // floor of 1 holds even on tiny canvases.
    const qreal reach = std::max<qreal>(1, mid - 0.5);

    std::vector<QPointF> upper;
    upper.reserve(values.size() + 2);
    upper.emplace_back(l.left, mid);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double v = values[i];
        // Values are capped at 1, and non-finite ones become 1. Every peak sits at least 1 pixel
        // off the midline, so silence still shows a thin band.
        const qreal r = std::isfinite(v) ? std::max<qreal>(1, std::min(v, 1.0) * reach) : 1;
        upper.emplace_back(l.left + static_cast<qreal>(i) * l.step + l.barWidth / 2, mid - r);
    }
    // The closing point on the midline is kept inside the canvas width.
    upper.emplace_back(std::min(l.left + l.usedWidth, canvas.width()), mid);

    QPainterPath path;
    if (upper.size() < 3)
        return path;
    // The lower edge is the upper one reversed and mirrored across the midline. The outline
    // therefore runs left to right along the top, back right to left underneath, and then closes.
    std::vector<QPointF> lower(upper.rbegin(), upper.rend());
    for (QPointF& p : lower)
        p.setY(2 * mid - p.y());
    path.moveTo(upper.front());
    addSmoothCurve(path, upper);
    addSmoothCurve(path, lower);
    path.closeSubpath();
    return path;
}

void VoiceMeter::paint(QPainter& painter, std::span<const double> values, QSizeF canvas, qreal barWidth,
    qreal barSpacing, const QColor& color, VoiceMeterStyle style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (style == VoiceMeterStyle::bars) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (const QRectF& r : barRects(values, canvas, barWidth, barSpacing)) {
            const qreal radius = r.width() / 2;
            painter.drawRoundedRect(r, radius, radius);
        }
    } else {
        const QPainterPath path = ribbonPath(values, canvas, barWidth, barSpacing);
        if (!path.isEmpty()) {
            QColor fill = color;
            // The fill uses 85% of the colour's own alpha, with a 1-pixel outline in the full
            // colour drawn on top.
            fill.setAlphaF(color.alphaF() * 0.85f);
            painter.fillPath(path, fill);
            painter.strokePath(path, QPen(color, 1));
        }
    }
    painter.restore();
}

void VoiceMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const auto& bars = m_engine.bars();
    paint(painter, bars, size(), m_barWidth, m_barSpacing, m_color, m_style);
}

void VoiceMeter::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_engine.start(m_sample, m_reduceMotion);
}

void VoiceMeter::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_engine.stop();
}
