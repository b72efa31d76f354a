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
};
