/*
 * Checks that Symbol::pixmap paints a named symbol only in the requested colour and paints nothing
 * for an unknown name. Both tests measure the result with coverage(), which counts the nearly
 * opaque pixels and how many of them match the colour.
 */
#include "app/ui/Symbol.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

struct Coverage {
    int painted = 0;
    int ofColor = 0;
};

// Pixels with alpha under 200 are skipped, so faint antialiased edges never count as painted. A
// pixel matches only when each channel is within 7 of the colour: for (229, 72, 77), the pixel
// (235, 66, 80) matches but (237, 72, 77) does not.
Coverage coverage(const QPixmap& pixmap, QColor color)
{
    Coverage result;
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 200)
                continue;
            ++result.painted;
            if (qAbs(pixel.red() - color.red()) < 8 && qAbs(pixel.green() - color.green()) < 8
                && qAbs(pixel.blue() - color.blue()) < 8)
                ++result.ofColor;
        }
    return result;
}

} // namespace

TEST(Symbol, DrawsInTheColourAskedFor)
{
    for (const QColor color : {QColor(229, 72, 77), QColor(Qt::white), QColor(20, 200, 90)}) {
        const Coverage drawn = coverage(Symbol::pixmap(QStringLiteral("mic.fill"), QSize(32, 32), color, 2), color);
        // More than 100 opaque pixels on a 32×32 canvas rules out an empty or near-empty drawing
        // passing the equality check below.
        EXPECT_GT(drawn.painted, 100) << color.name().toStdString();
        EXPECT_EQ(drawn.ofColor, drawn.painted) << color.name().toStdString();
    }
}

TEST(Symbol, UnknownNameDrawsNothing)
{
    EXPECT_FALSE(Symbol::exists(QStringLiteral("no.such.symbol")));
    EXPECT_EQ(
        coverage(Symbol::pixmap(QStringLiteral("no.such.symbol"), QSize(16, 16), Qt::black), Qt::black).painted, 0);
}
