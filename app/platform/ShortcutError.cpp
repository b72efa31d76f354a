#include "platform/ShortcutError.h"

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
    }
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
    case Kind::unavailable:
        return description();
    }
    return {};
}
