#pragma once

#include "platform/GlobalShortcut.h"

// A desktop without a session-wide key grab; `meravox --toggle` is the way in.
class NullGlobalShortcut : public GlobalShortcut {
    Q_OBJECT

public:
    using GlobalShortcut::GlobalShortcut;

protected:
    Result<void, ShortcutError> grab(const QKeySequence& sequence) override;
    void release() override { }
};
