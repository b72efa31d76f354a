#pragma once

#include <QString>

// Why the global shortcut could not be set.
struct ShortcutError {
    enum class Kind {
        // Another client already grabbed the key combination.
        taken,
        // Not a single key with Ctrl, Alt or Super (function keys may stand alone).
        invalid,
        // The desktop offers no way to grab a key for the whole session.
        unavailable,
    };

    Kind kind = Kind::taken;

    QString description() const;
    // What the user is told at launch when `shortcut` (as written, "Ctrl+Alt+Space") does not
    // work: the reason and the way out.
    QString notice(const QString& shortcut) const;
};
