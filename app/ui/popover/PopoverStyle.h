#pragma once

#include "app/ui/Appearance.h"

#include <QColor>
#include <QPalette>

// The popover's brand colours and type sizes, picked per appearance from the widget's palette.
namespace PopoverStyle {

inline QColor accent(const QPalette& palette)
{
    return Appearance::isDark(palette) ? QColor(23, 128, 63) : QColor(14, 92, 69);
}

inline QColor secondary(const QPalette& palette)
{
    QColor c = palette.color(QPalette::WindowText);
    c.setAlphaF(Appearance::isDark(palette) ? 0.62 : 0.56);
    return c;
}

inline QColor primary(const QPalette& palette)
{
    return palette.color(QPalette::WindowText);
}

// A translucent tint of the secondary colour, for capsules and cards.
inline QColor tint(const QPalette& palette, qreal opacity)
{
    QColor c = palette.color(QPalette::WindowText);
    c.setAlphaF(opacity);
    return c;
}

// Cards on the popover: white in the light appearance, a lighter veil in the dark one.
inline QColor card(const QPalette& palette)
{
    return Appearance::isDark(palette) ? tint(palette, 0.05) : QColor(255, 255, 255, 200);
}

inline QColor hairline(const QPalette& palette)
{
    return tint(palette, Appearance::isDark(palette) ? 0.16 : 0.12);
}

inline constexpr qreal captionSize = 11;
inline constexpr qreal calloutSize = 12;
inline constexpr qreal bodySize = 13;

} // namespace PopoverStyle
