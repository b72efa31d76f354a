/*
 * Turns a shortcut failure into text for the user, translated under the "ShortcutError" context.
 * description() gives the bare reason and what to do about it. notice() also names the shortcut
 * that failed and offers the `--toggle` binding as a second way out. Both switch on kind.
 * compositorBinding depends on configLine and falls back to the unavailable wording when that line
 * is empty.
 */
#include "app/platform/ShortcutError.h"

#include <QCoreApplication>

QString ShortcutError::description() const
{
    switch (kind) {
    case Kind::taken:
        return QCoreApplication::translate(
            "ShortcutError", "Another application already uses this shortcut. Choose a different one.");
    case Kind::invalid:
        return QCoreApplication::translate(
            "ShortcutError", "This shortcut can't be used. Combine a key with Ctrl, Alt or Super.");
    case Kind::unavailable:
        return QCoreApplication::translate("ShortcutError",
            "Global shortcuts aren't available on this desktop. Bind \"meravox --toggle\" to a key in your "
            "system's keyboard settings.");
    case Kind::desktopBindingOff:
        return QCoreApplication::translate("ShortcutError",
            "Meravox can add its shortcut to GNOME's keyboard shortcuts. Turn on \"Use a GNOME keyboard shortcut\" "
            "in Settings → Shortcut.");
    case Kind::desktopBindingFailed:
        return QCoreApplication::translate("ShortcutError",
            "GNOME's keyboard shortcuts couldn't be changed. Bind \"meravox --toggle\" to a key in GNOME's "
            "keyboard settings.");
    case Kind::compositorBinding:
        // With no line to show, the text would end in a dangling colon, so a temporary error of
        // kind unavailable supplies its wording instead.
        if (configLine.isEmpty())
            return ShortcutError {Kind::unavailable}.description();
        return QCoreApplication::translate(
            "ShortcutError", "This desktop sets shortcuts in its own configuration. Add this line to it: %1")
            .arg(configLine);
    }
    // Reached only when kind holds a value outside the enumerators, since every listed case
    // returns; the result is then an empty string.
    return {};
}

QString ShortcutError::notice(const QString& shortcut) const
{
    switch (kind) {
    case Kind::taken:
        return QCoreApplication::translate("ShortcutError",
            "%1 doesn't start dictation: another application already uses it. Choose a different shortcut in "
            "Settings, or bind \"meravox --toggle\" to a key in your system's keyboard settings.")
            .arg(shortcut);
    case Kind::invalid:
        return QCoreApplication::translate("ShortcutError",
            "%1 can't be used to start dictation. Choose a different shortcut in Settings, or bind \"meravox "
            "--toggle\" to a key in your system's keyboard settings.")
            .arg(shortcut);
    // Both of these texts already point to the `--toggle` binding, so the launch notice reuses
    // them without naming the shortcut.
    case Kind::unavailable:
    case Kind::desktopBindingFailed:
        return description();
    case Kind::desktopBindingOff:
        return QCoreApplication::translate("ShortcutError",
            "%1 doesn't start dictation yet. Turn on \"Use a GNOME keyboard shortcut\" in Meravox's Settings → "
            "Shortcut, or bind \"meravox --toggle\" to a key in GNOME's keyboard settings.")
            .arg(shortcut);
    case Kind::compositorBinding:
        // An empty configLine goes through description(), which in turn falls back to the
        // unavailable text.
        if (configLine.isEmpty())
            return description();
        // The two-argument arg() fills %1 and %2 in one pass, so a percent sign inside the
        // shortcut text is not substituted again by the config line.
        return QCoreApplication::translate("ShortcutError",
            "%1 doesn't start dictation yet: this desktop sets shortcuts in its own configuration. Add this line "
            "to it and reload it: %2")
            .arg(shortcut, configLine);
    }
    return {};
}
