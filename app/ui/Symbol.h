#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

class QPainter;
class QRectF;

// Monochrome symbols drawn from resources/symbols/<name>.svg. The files draw in `currentColor`,
// which is replaced by the colour asked for, so one file serves every state and appearance.
namespace Symbol {

// Whether resources/symbols holds `name`.
bool exists(const QString& name);
// Draws the symbol fitted into `rect`, keeping its aspect ratio; nothing for an unknown name.
void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color);
// At `devicePixelRatio` times `size` pixels; a transparent pixmap for an unknown name.
QPixmap pixmap(const QString& name, QSize size, const QColor& color, qreal devicePixelRatio = 1);
QIcon icon(const QString& name, const QColor& color);

} // namespace Symbol
