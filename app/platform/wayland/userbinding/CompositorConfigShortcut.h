#pragma once

#include "app/platform/GlobalShortcut.h"
#include "app/platform/wayland/userbinding/KeybindingLine.h"

// A Wayland compositor that binds keys only in its own configuration (sway, river, Hyprland…):
// Meravox cannot hold the shortcut itself, so it writes out the line that makes the compositor run
// `meravox --toggle` for the chosen chord, for the user to add.
class CompositorConfigShortcut : public GlobalShortcut {
    Q_OBJECT

public:
    // `command`: the toggle command as the compositor should run it.
    CompositorConfigShortcut(KeybindingLine::Compositor compositor, QString command, QObject* parent = nullptr);

    bool isAvailable() const override { return false; }
    KeybindingLine::Compositor compositor() const { return m_compositor; }
    QString command() const { return m_command; }
    // The line for the stored chord; empty where the compositor is not one we know, where the
    // command alone is what to bind.
    QString configLine() const;

protected:
    Result<void, ShortcutError> grab(const QKeySequence& sequence) override;
    void release() override { }

private:
    KeybindingLine::Compositor m_compositor;
    QString m_command;
};
