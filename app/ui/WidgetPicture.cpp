/*
 * Renders a widget at twice its logical size over a filled background and saves the result as PNG.
 * Returns false, with a message on stderr, when writing fails.
 */
#include "app/ui/WidgetPicture.h"

#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QWidget>

#include <cstdio>

namespace WidgetPicture {

bool write(QWidget& widget, const QString& path, const QColor& background)
{
    constexpr qreal scale = 2;
    QImage image(widget.size() * scale, QImage::Format_ARGB32_Premultiplied);
    // With a ratio of 2, the widget paints in logical units while covering every physical pixel.
    image.setDevicePixelRatio(scale);
    image.fill(background);
    widget.render(&image);
    QImageWriter writer(path, "png");
    if (!writer.write(image)) {
        std::fprintf(stderr, "meravox: could not write %s: %s\n", qPrintable(QDir::toNativeSeparators(path)),
            qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

} // namespace WidgetPicture
