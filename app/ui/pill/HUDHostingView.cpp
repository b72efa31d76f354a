/*
 * Hosts the pill centred in a larger transparent window, paints a soft shadow around it, and gives
 * the window a capsule shape for input, and without a compositor for drawing too. The shadow image
 * is built lazily in paintEvent from a downward-offset capsule, blurred by repeated box passes,
 * and cached until the pill size, window size or pixel ratio changes. updateShape runs on size
 * changes and once more at the first expose after each show, seen through an event filter on the
 * native window.
 */
#include "app/ui/pill/HUDHostingView.h"

#include "app/platform/OverlayWindowHints.h"

#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr qreal shadowOpacity = 0.32;
constexpr qreal shadowRadius = 14;
constexpr qreal shadowOffsetY = 5;

// One pass of a box blur along rows (or columns) of a premultiplied ARGB image.
void boxBlur(QImage& image, int radius, bool horizontal)
{
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    // Each line is copied first, since pixels are overwritten in place while the running sum still
    // needs their old values.
    std::vector<QRgb> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        auto pixel = [&](int i) -> QRgb& {
            return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(l))[i]
                              : reinterpret_cast<QRgb*>(image.scanLine(i))[l];
        };
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = pixel(i);
        // Running sums of the four channels over the window from i − radius to i + radius; samples
        // past either end count as zero while the divisor stays the full window, so the edges fade
        // toward transparent.
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= length)
                return;
            const QRgb p = line[size_t(i)];
            sum[0] += sign * qAlpha(p);
            sum[1] += sign * qRed(p);
            sum[2] += sign * qGreen(p);
            sum[3] += sign * qBlue(p);
        };
        // Primes the window for i = 0: with radius 2 it covers indices −2 to 2, of which only 0 to
        // 2 exist.
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        const int window = 2 * radius + 1;
        for (int i = 0; i < length; ++i) {
            // sum[0] holds alpha, so it goes last to qRgba; in premultiplied form each channel
            // averages on its own.
            pixel(i) = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            // Slides the window one step: the sample leaving on the left is dropped and the one
            // entering on the right is added.
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

} // namespace

HUDHostingView::HUDHostingView(QWidget* content, OverlayWindowHints& windowHints, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_windowHints(windowHints)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The window is never active, and Qt shows tooltips only in active windows by default.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFocusPolicy(Qt::NoFocus);
    m_content->setParent(this);
    placeContent();
}

// The same size returns early and keeps the cached shadow; a new size drops it, recentres the
// content and reshapes the window.
void HUDHostingView::setPillSize(QSize size)
{
    if (m_pillSize == size)
        return;
    m_pillSize = size;
    m_shadow = {};
    placeContent();
    updateShape();
    update();
}

QRect HUDHostingView::pillRect() const
{
    // With the controller's 352 × 96 window and a 300 × 44 pill, the pill's top-left is (26, 26).
    return {QPoint((width() - m_pillSize.width()) / 2, (height() - m_pillSize.height()) / 2), m_pillSize};
}

bool HUDHostingView::hitTest(QPoint point) const
{
    // An empty pill hits nothing; the half-pixel shift tests the pixel's centre against the
    // capsule.
    return !m_pillSize.isEmpty() && capsule(pillRect()).contains(QPointF(point) + QPointF(0.5, 0.5));
}

QPainterPath HUDHostingView::capsule(const QRectF& rect)
{
    QPainterPath path;
    // Half the shorter side makes the ends full semicircles: radius 22 for a 300 × 44 rectangle.
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void HUDHostingView::updateShape()
{
    // Nothing to shape before the native window exists or while the pill has no size.
    if (!testAttribute(Qt::WA_WState_Created) || m_pillSize.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    // The region is in device pixels, so the capsule is scaled by the pixel ratio first.
    const QPainterPath devicePath = QTransform::fromScale(ratio, ratio).map(capsule(pillRect()));
    const QRegion region(devicePath.toFillPolygon().toPolygon(), Qt::WindingFill);
    if (m_windowHints.canShapeInput() && windowHandle() != nullptr) {
        // With a compositor only the input is cut to the capsule and the margin keeps drawing the
        // shadow; without one the visible shape is cut as well.
        m_cutToCapsule = !m_windowHints.compositing(*windowHandle());
        m_windowHints.setShape(*windowHandle(), region, m_cutToCapsule ? std::optional(region) : std::nullopt);
    } else {
        // Elsewhere the window mask is the only shape Qt offers; it also clips the shadow.
        m_cutToCapsule = true;
        setMask(QRegion(capsule(pillRect()).toFillPolygon().toPolygon(), Qt::WindingFill));
    }
}

void HUDHostingView::paintEvent(QPaintEvent*)
{
    if (m_pillSize.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    // Rebuilt after a resize or size change has dropped it, or when the pixel ratio differs from
    // the one it was made at.
    if (m_shadow.isNull() || m_shadow.devicePixelRatio() != ratio) {
        m_shadow = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        m_shadow.setDevicePixelRatio(ratio);
        m_shadow.fill(Qt::transparent);
        {
            QPainter shape(&m_shadow);
            shape.setRenderHint(QPainter::Antialiasing);
            shape.fillPath(capsule(QRectF(pillRect()).translated(0, shadowOffsetY)), QColor(0, 0, 0));
        }
        // Three box passes approximate a Gaussian of the shadow's radius.
        const int box = std::max(1, int(std::lround(shadowRadius * ratio / 3)));
        // Each box radius is 14 / 3, rounded to 5 at ratio 1, or 28 / 3, rounded to 9 at ratio 2;
        // each pass blurs rows, then columns.
        for (int pass = 0; pass < 3; ++pass) {
            boxBlur(m_shadow, box, true);
            boxBlur(m_shadow, box, false);
        }
    }
    QPainter painter(this);
    // The shadow shows only around the capsule, not through its translucent fill.
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    painter.setClipPath(outside.subtracted(capsule(pillRect())));
    painter.setOpacity(shadowOpacity);
    painter.drawImage(QPointF(0, 0), m_shadow);
}

void HUDHostingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The shadow image has the window's size, so a resize invalidates it.
    m_shadow = {};
    placeContent();
    updateShape();
}

void HUDHostingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each show arms one reshape for the next expose; the filter is installed on the native
    // window, where Expose events arrive.
    m_reshapeWhenExposed = true;
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
}

bool HUDHostingView::eventFilter(QObject* watched, QEvent* event)
{
    // A window manager that frames the window copies its input shape only when told the shape
    // changed, and it listens only once it manages the window: shaped again once on screen.
    if (event->type() == QEvent::Expose && m_reshapeWhenExposed && watched == windowHandle()
        && windowHandle()->isExposed()) {
        // Cleared first, so later exposes during the same showing do not reshape again.
        m_reshapeWhenExposed = false;
        updateShape();
    }
    return QWidget::eventFilter(watched, event);
}

void HUDHostingView::placeContent()
{
    // The content always covers exactly the pill rectangle, centred in the window.
    m_content->setGeometry(pillRect());
}
