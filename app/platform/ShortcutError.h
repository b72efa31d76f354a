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
        // GNOME runs the shortcut from its own keyboard settings, which Meravox may change only
        // once the user agrees.
        desktopBindingOff,
        // GNOME's keyboard settings could not be changed (locked down, or not writable).
        desktopBindingFailed,
        // The compositor binds keys in its own configuration: `configLine` is what to add there
        // (empty where the compositor is not one we know).
        compositorBinding,
    };

    Kind kind = Kind::taken;
    QString configLine {};

    QString description() const;
    // What the user is told at launch when `shortcut` (as written, "Ctrl+Alt+Space") does not
    // work: the reason and the way out.
    QString notice(const QString& shortcut) const;
};
