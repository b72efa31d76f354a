#include "app/ui/Symbol.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>
#include <unordered_map>

namespace {

QString resourcePath(const QString& name)
{
    return QStringLiteral(":/symbols/%1.svg").arg(name);
}

// The raw SVG text, read once per name.
QByteArray source(const QString& name)
{
    static QMutex mutex;
    static QHash<QString, QByteArray> cache;
    QMutexLocker lock(&mutex);
    if (auto found = cache.constFind(name); found != cache.constEnd())
        return *found;
    QFile file(resourcePath(name));
    QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    cache.insert(name, data);
    return data;
}

// Parsing an SVG costs far more than drawing it, and widgets repaint symbols on every animation
// frame: one renderer per symbol and colour, per thread (a renderer is not thread-safe).
QSvgRenderer* renderer(const QString& name, const QColor& color)
{
    thread_local std::unordered_map<QString, std::unique_ptr<QSvgRenderer>> renderers;
    const QString key = name + QLatin1Char('#') + color.name(QColor::HexRgb);
    if (auto found = renderers.find(key); found != renderers.end())
        return found->second.get();
    QByteArray svg = source(name);
    if (svg.isEmpty())
        return nullptr;
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    auto made = std::make_unique<QSvgRenderer>(svg);
    if (!made->isValid())
        return nullptr;
    // Colours come from a handful of palettes; a bound keeps a stray animation from growing it.
    if (renderers.size() >= 256)
        renderers.clear();
    return renderers.emplace(key, std::move(made)).first->second.get();
}

} // namespace

namespace Symbol {

bool exists(const QString& name)
{
    return QFile::exists(resourcePath(name));
}

void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color)
{
    if (rect.isEmpty())
        return;
    QSvgRenderer* renderer = ::renderer(name, color);
    if (!renderer)
        return;
    QSizeF natural = renderer->defaultSize();
    if (natural.isEmpty())
        natural = rect.size();
    const QSizeF fitted = natural.scaled(rect.size(), Qt::KeepAspectRatio);
    const QRectF target(rect.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    painter.save();
    painter.setOpacity(painter.opacity() * color.alphaF());
    renderer->render(&painter, target);
    painter.restore();
}

QPixmap pixmap(const QString& name, QSize size, const QColor& color, qreal devicePixelRatio)
{
    QPixmap result(size * devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, name, QRectF(QPointF(0, 0), QSizeF(size)), color);
    return result;
}

QIcon icon(const QString& name, const QColor& color)
{
    QIcon result;
    for (int side : {16, 22, 24, 32, 48, 64})
        result.addPixmap(pixmap(name, QSize(side, side), color));
    return result;
}

} // namespace Symbol
