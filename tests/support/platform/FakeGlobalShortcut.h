#pragma once

#include "app/platform/GlobalShortcut.h"

#include <QList>

// A shortcut the test presses itself; `taken` makes every grab fail as if another client held it.
class FakeGlobalShortcut : public GlobalShortcut {
    Q_OBJECT

public:
    using GlobalShortcut::GlobalShortcut;

    QList<QKeySequence> taken;
    QList<QKeySequence> grabs;

    // The user pressed the shortcut.
    void press() { emit activated(); }

protected:
    Result<void, ShortcutError> grab(const QKeySequence& sequence) override
    {
        if (auto valid = validate(sequence); !valid)
            return valid;
        if (taken.contains(sequence))
            return ShortcutError {ShortcutError::Kind::taken};
        grabs.append(sequence);
        return {};
    }
    void release() override { }
};
