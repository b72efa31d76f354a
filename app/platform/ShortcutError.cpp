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
