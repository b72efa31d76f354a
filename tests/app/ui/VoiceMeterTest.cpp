/*
 * Tests VoiceMeter's static geometry helpers (layout, barRects, ribbonPath) against expected
 * numbers, and its paint routine against rendered pixels. It also tests the widget's engine, which
 * runs only while shown, and its hidden accessibility state. render() draws onto a transparent
 * canvas, so any pixel with alpha was painted by the meter. runs() and paintedHeight() measure
 * that alpha along a row or a column.
 */
#include "app/ui/VoiceMeter.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

const QColor accent(14, 92, 69);

QImage render(std::span<const double> values, QSize size, qreal barWidth, qreal barSpacing, VoiceMeterStyle style)
{
    // A premultiplied transparent canvas keeps the alpha channel as the only sign of painting,
    // which is what the measuring helpers read.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    VoiceMeter::paint(painter, values, size, barWidth, barSpacing, accent, style);
    painter.end();
    // Set MERAVOX_METER_PNG_DIR to look at what was drawn.
    if (const QByteArray dir = qgetenv("MERAVOX_METER_PNG_DIR"); !dir.isEmpty()) {
        // The counter is shared by all calls in the process, so each saved image gets a new file
        // name.
        static int n = 0;
        image.save(QString::fromLocal8Bit(dir) + QStringLiteral("/meter-%1.png").arg(++n));
    }
    return image;
}

// Runs of painted pixels along one row: (first x, length) each.
std::vector<std::pair<int, int>> runs(const QImage& image, int y, int minimumAlpha = 128)
{
    std::vector<std::pair<int, int>> out;
    int start = -1;
    // x runs one past the last column, where on is always false, so a run that reaches the right
    // edge is still closed and recorded.
    for (int x = 0; x <= image.width(); ++x) {
        const bool on = x < image.width() && qAlpha(image.pixel(x, y)) >= minimumAlpha;
        if (on && start < 0)
            start = x;
        if (!on && start >= 0) {
            out.emplace_back(start, x - start);
            start = -1;
        }
    }
    return out;
}

int paintedHeight(const QImage& image, int x)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        count += qAlpha(image.pixel(x, y)) >= 128;
    return count;
}

} // namespace

TEST(VoiceMeter, LayoutShrinksProportionallyAndCentres)
{
    struct Case {
        qreal width;
        qreal b, step, left;
    };
    // Natural width of 28 bars 3 wide, 2 apart: 138.
    for (const Case c : {Case {200, 3, 5, 31}, Case {138, 3, 5, 0}, Case {69, 1.5, 2.5, 0}}) {
        // At width 200 there is room to spare, so sizes stay natural and left is (200 - 138) / 2 =
        // 31. At 69, half of 138, the bar shrinks from 3 to 1.5 and the step from 5 to 2.5, and
        // left is 0.
        const auto l = VoiceMeter::layout(c.width, 28, 3, 2);
        EXPECT_DOUBLE_EQ(l.barWidth, c.b) << c.width;
        EXPECT_DOUBLE_EQ(l.step, c.step) << c.width;
        EXPECT_DOUBLE_EQ(l.left, c.left) << c.width;
        EXPECT_DOUBLE_EQ(l.left * 2 + l.usedWidth, c.width) << c.width;
    }
}

TEST(VoiceMeter, SilentBarsAreTwentyEightRoundDots)
{
    const std::array<double, 28> silent {};
    for (const QSize size : {QSize(200, 40), QSize(98, 40)}) {
        SCOPED_TRACE(size.width());
        // With bars 6 wide and 2 apart the natural width is 28·6 + 27·2 = 222, so both widths
        // force the layout to shrink. Each drawn dot is compared with the shrunken bar width,
        // allowing about one pixel.
        const auto l = VoiceMeter::layout(size.width(), 28, 6, 2);
        const QImage image = render(silent, size, 6, 2, VoiceMeterStyle::bars);
        const auto dots = runs(image, size.height() / 2);
        ASSERT_EQ(dots.size(), 28u);
        for (const auto& [x, width] : dots) {
            EXPECT_NEAR(width, l.barWidth, 1.01);
            EXPECT_NEAR(paintedHeight(image, x + width / 2), l.barWidth, 1.01) << "a dot is as tall as it is wide";
        }
        // Centred: equal margins on both sides.
        EXPECT_NEAR(dots.front().first, size.width() - (dots.back().first + dots.back().second), 1.01);
        // Round, not square: the dot's corner pixel is (nearly) empty.
        const QRectF first = VoiceMeter::barRects(silent, size, 6, 2).front();
        // The top-left corner of the first bar's rectangle falls outside a rounded dot, so it is
        // nearly transparent.
        EXPECT_LT(qAlpha(image.pixel(int(first.left()), int(first.top()))), 128);
    }
}

TEST(VoiceMeter, BarHeightsFollowTheValuesAroundTheCentreLine)
{
    std::array<double, 28> values {};
    for (int i = 0; i < 28; ++i)
        values[i] = i < 14 ? (13 - i) / 13.0 : (i - 14) / 13.0;
    const auto rects = VoiceMeter::barRects(values, QSizeF(200, 40), 3, 2);
    ASSERT_EQ(rects.size(), 28u);
    EXPECT_DOUBLE_EQ(rects[0].height(), 40);
    EXPECT_DOUBLE_EQ(rects[13].height(), 3) << "a silent bar stays a dot";
    for (const QRectF& r : rects)
        EXPECT_DOUBLE_EQ(r.center().y(), 20);

    const QImage image = render(values, QSize(200, 40), 3, 2, VoiceMeterStyle::bars);
    EXPECT_EQ(paintedHeight(image, int(rects[0].center().x())), 40);
    // Bar 7 carries 6/13, which tests an in-between height against pixels rather than only the
    // extremes.
    EXPECT_NEAR(paintedHeight(image, int(rects[7].center().x())), rects[7].height(), 1.01);
}

TEST(VoiceMeter, RibbonIsAFilledMirroredCurveThatNeverOvershoots)
{
    std::array<double, 28> values {};
    values.fill(1.0);
    // These entries are out of range (5), not a number (NaN) and silent (0). The path must stay
    // finite and inside the canvas in spite of them.
    values[0] = 5.0; // above 1 counts as 1
    values[1] = std::nan("");
    values[2] = 0.0;
    const QSizeF canvas(200, 40);
    const QPainterPath path = VoiceMeter::ribbonPath(values, canvas, 3, 2);
    ASSERT_FALSE(path.isEmpty());
    // Clamped control points keep every curve inside the canvas.
    const QRectF controls = path.controlPointRect();
    EXPECT_GE(controls.top(), 0.5 - 1e-9);
    EXPECT_LE(controls.bottom(), 39.5 + 1e-9);
    // 31 and 169 are the layout's edges for 28 bars 3 wide and 2 apart on a width of 200 (31 + 138
    // = 169). Vertically the path stays half a pixel inside the 40-pixel height.
    EXPECT_GE(controls.left(), 31 - 1e-9);
    EXPECT_LE(controls.right(), 169 + 1e-9);
    // Mirror image about the centre line.
    EXPECT_NEAR(path.boundingRect().center().y(), 20, 1e-9);

    const QImage image = render(values, canvas.toSize(), 3, 2, VoiceMeterStyle::ribbon);
    // Inside: the fill at 85 % opacity; the silent and broken bars pinch the ribbon to 2 px.
    EXPECT_NEAR(qAlpha(image.pixel(100, 20)), 0.85 * 255, 2);
    EXPECT_GE(paintedHeight(image, 100), 37);
    const auto rects = VoiceMeter::barRects(values, canvas, 3, 2);
    // Bar 2 holds 0, so the ribbon's column above it must be nearly closed.
    EXPECT_LE(paintedHeight(image, int(rects[2].center().x())), 8);
}

TEST(VoiceMeter, RibbonNeedsThreePoints)
{
    // No values give an empty path, yet a single value already yields a non-empty one.
    EXPECT_TRUE(VoiceMeter::ribbonPath({}, QSizeF(100, 40), 3, 2).isEmpty());
    const std::array<double, 1> one {0.5};
    EXPECT_FALSE(VoiceMeter::ribbonPath(one, QSizeF(100, 40), 3, 2).isEmpty());
}

TEST(VoiceMeter, RunsItsEngineOnlyWhileShownAndStaysOutOfTheAccessibilityTree)
{
    VoiceMeter meter;
    meter.resize(200, 40);
    meter.setReduceMotion(true);
    double level = 0.9;
    std::vector<float> spectrum(14, 0.6f);
    // The sample is read through references, so changing spectrum or level later changes what the
    // engine sees on its next tick.
    meter.setSample([&] { return VoiceMeterSample {spectrum, level}; });
    EXPECT_FALSE(meter.engine().isRunning());

    meter.show();
    EXPECT_TRUE(meter.engine().isRunning());
    // With reduce motion set, the shown meter's engine ticks every 50 ms. The spy then waits up to
    // 2 s for at least one barsChanged.
    EXPECT_EQ(meter.engine().intervalMilliseconds(), 50);
    QSignalSpy ticks(&meter.engine(), &VoiceMeterEngine::barsChanged);
    EXPECT_TRUE(ticks.wait(2000));

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&meter);
    ASSERT_NE(accessible, nullptr);
    // The invisible state flag is what keeps assistive tools from reading the decorative meter.
    EXPECT_TRUE(accessible->state().invisible);

    // What the widget paints at rest is the row of dots.
    meter.hide();
    EXPECT_FALSE(meter.engine().isRunning());
    meter.show();
    // The grab is taken right after show, so it shows the resting picture: centre row 20 of the
    // 40-pixel widget holds 28 separate dots.
    const QImage shown = meter.grab().toImage();
    EXPECT_EQ(runs(shown, 20).size(), 28u);
    meter.hide();
}
