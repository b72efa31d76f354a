// meravox-iconrender SVG OUT_DIR SIZE…: writes OUT_DIR/<size>x<size>/apps/<name>.png for each size.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Each size is drawn and saved before the next is parsed, so a bad or unwritable size later in the
// list exits with earlier PNGs already on disk.
int main(int argc, char* argv[])
{
    // Set before QGuiApplication is constructed, because the platform plugin is chosen then; this
    // lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 3) {
        std::fputs("usage: meravox-iconrender SVG OUT_DIR SIZE...\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(args[0]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "meravox-iconrender: cannot read %s\n", qPrintable(args[0]));
        return 1;
    }
    // completeBaseName cuts at the last dot: "app.icon.svg" gives "app.icon", written as
    // "app.icon.png".
    const QString name = QFileInfo(args[0]).completeBaseName();
    for (const QString& sizeText : args.mid(2)) {
        const int size = sizeText.toInt();
        // toInt gives 0 for text such as "48px", so it falls into the same rejection as zero,
        // negatives and sizes above 1024.
        if (size <= 0 || size > 1024) {
            std::fprintf(stderr, "meravox-iconrender: bad size %s\n", qPrintable(sizeText));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage's pixels are uninitialised, so it is cleared first; render() then scales
        // the SVG to fill the whole square.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        // The second arg() fills both %2 markers: OUT_DIR "out" and size 48 give "out/48x48/apps".
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args[1]).arg(size);
        if (!QDir().mkpath(dir) || !image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "meravox-iconrender: cannot write into %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
