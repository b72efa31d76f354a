#pragma once

#include "app/platform/GlobalShortcut.h"

// A desktop without a session-wide key grab; `meravox --toggle` is the way in.
class NullGlobalShortcut : public GlobalShortcut {
    Q_OBJECT

public:
    using GlobalShortcut::GlobalShortcut;

    bool isAvailable() const override { return false; }

protected:
    Result<void, ShortcutError> grab(const QKeySequence& sequence) override;
    void release() override { }
};
