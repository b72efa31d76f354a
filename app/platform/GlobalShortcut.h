#pragma once

#include "app/platform/ShortcutError.h"
#include "kit/core/Result.h"

#include <QKeySequence>
#include <QObject>

// The session-wide shortcut `toggleRecording`. The user's choice lives in the settings
// (`mvx_shortcut`, as text like "Ctrl+Alt+Space").
class GlobalShortcut : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    static QKeySequence defaultShortcut();
    // The stored choice, or the default when none (or an unreadable one) is stored.
    static QKeySequence storedShortcut();
    static Result<void, ShortcutError> validate(const QKeySequence& sequence);

    // Whether this desktop lets a program grab a key for the whole session at all; where it does
    // not, the user binds `meravox --toggle` in the desktop's keyboard settings.
    virtual bool isAvailable() const { return true; }
    // The way that holds the chord now: a wrapper that tries one way and falls back to another
    // answers with the one in force, so a view can offer that way's own choices.
    virtual GlobalShortcut& wayInForce() { return *this; }
    // The shortcut currently held; empty when none.
    QKeySequence shortcut() const { return m_shortcut; }

    // Grabs the stored shortcut; at launch.
    Result<void, ShortcutError> registerStoredShortcut();
    // Grabs `sequence` in place of the current shortcut and stores it. When it cannot be grabbed,
    // the current shortcut stays in force and nothing is stored.
    Result<void, ShortcutError> changeShortcut(const QKeySequence& sequence);
    void unregister();

signals:
    void activated();
    // A shortcut was grabbed in place of the one before (or of none).
    void shortcutChanged();
    // A chord accepted at once could not be held after all (a desktop service answered later);
    // nothing is held now.
    void registrationFailed(const ShortcutError& error);

protected:
    // Holds nothing when it fails.
    virtual Result<void, ShortcutError> grab(const QKeySequence& sequence) = 0;
    virtual void release() = 0;

private:
    QKeySequence m_shortcut;
};
