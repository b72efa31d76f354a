#pragma once

#include <QColor>
#include <QString>

class QWidget;

// The render harnesses' picture of a widget: drawn at twice its size on `background` and written as
// PNG to `path`. A file that cannot be written is named on standard error with the reason.
namespace WidgetPicture {

bool write(QWidget& widget, const QString& path, const QColor& background = Qt::transparent);

} // namespace WidgetPicture
