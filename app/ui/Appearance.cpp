/*
 * Decides light versus dark from a palette's window colour and builds a fixed dark palette. The
 * widget overload only reads the widget's own palette, so both overloads give the same answer for
 * the same colours.
 */
#include "app/ui/Appearance.h"

#include <QWidget>

namespace Appearance {

bool isDark(const QPalette& palette)
{
    // QColor::lightness runs from 0 to 255, so 128 is the midpoint. The dark window colour (30,
    // 30, 32) scores 31 and counts as dark; 127 still counts as dark, 128 does not.
    return palette.color(QPalette::Window).lightness() < 128;
}

bool isDark(const QWidget& widget)
{
    return isDark(widget.palette());
}

QPalette darkPalette()
{
    QPalette palette;
    const QColor window(30, 30, 32);
    const QColor base(22, 22, 24);
    const QColor text(236, 236, 238);
    // Active and Inactive get identical colours, so a window keeps its look when it loses focus.
    // The Disabled group is filled separately below: dimmed text over the same backgrounds.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, window);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, QColor(48, 48, 52));
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::ToolTipBase, QColor(48, 48, 52));
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::PlaceholderText, QColor(152, 152, 158));
        palette.setColor(group, QPalette::Highlight, QColor(10, 132, 255));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Link, QColor(10, 132, 255));
    }
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 110, 116));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(110, 110, 116));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(110, 110, 116));
    palette.setColor(QPalette::Disabled, QPalette::Window, window);
    palette.setColor(QPalette::Disabled, QPalette::Base, base);
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(48, 48, 52));
    return palette;
}

} // namespace Appearance
