#pragma once

#include <QKeySequence>
#include <QString>

// How the toggle chord and `meravox --toggle` are written in a desktop's own key-binding
// settings, for desktops that let no program grab a key for the whole session.
namespace KeybindingLine {

// Compositors whose configuration line we can write out.
enum class Compositor {
    sway,
    hyprland,
    river,
    // Any other: the user binds the command in the desktop's own way.
    other,
};

// From XDG_CURRENT_DESKTOP (a colon-separated list, any case).
Compositor compositorOf(const QString& currentDesktop);

// The key as xkbcommon names its keysym ("space", "a", "F9", "Return"); empty when the key has none.
QString keyName(Qt::Key key);

// A GTK accelerator, as GNOME's keyboard settings store it: "<Control><Alt>space". Empty when
// the chord is not one key with modifiers that has a name.
QString gnomeAccelerator(const QKeySequence& chord);

// The line that binds `chord` to `command` in the compositor's configuration:
// "bindsym ctrl+alt+space exec meravox --toggle" for sway. Empty for `other` or an unnamed key.
QString configLine(Compositor compositor, const QKeySequence& chord, const QString& command);

// `executable --toggle`, quoted for a shell where the path needs it. The absolute path keeps the
// binding working whatever PATH the desktop runs commands with.
QString toggleCommand(const QString& executable);

} // namespace KeybindingLine
