#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

// The colours the pill, popover and windows share, and the light/dark decision behind them.
namespace Appearance {

// Dark when the window background is darker than mid-grey: Qt 6.4 has no colour-scheme setting,
// and desktops express theirs through the palette.
bool isDark(const QPalette& palette);
bool isDark(const QWidget& widget);

// The same in both appearances.
inline QColor recordingRed()
{
    return QColor(229, 72, 77);
}
inline QColor warningOrange(bool dark)
{
    return dark ? QColor(255, 188, 112) : QColor(255, 169, 70);
}

inline QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Type in pixel sizes: the pill and the popover are drawn at fixed sizes, so their type is too.
inline QFont font(const QFont& base, qreal pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont f = base;
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(weight);
    return f;
}

// A dark palette for rendering the dark appearance where the desktop does not provide one.
QPalette darkPalette();

} // namespace Appearance
