#pragma once

#include "app/platform/GlobalShortcut.h"
#include "app/platform/wayland/gnome/GnomeCustomKeybinding.h"

#include <memory>

// The shortcut on GNOME under Wayland without the GlobalShortcuts portal: an entry among GNOME's
// custom keyboard shortcuts that runs `meravox --toggle`, which reaches the running instance.
// Written only once the user agrees (a local setting); it follows the chosen chord, stays when
// Meravox quits (the command starts Meravox when it is not running) and goes when the user turns
// it off.
class GnomeKeybindingShortcut : public GlobalShortcut {
    Q_OBJECT

public:
    static constexpr const char* entryName = "Meravox";

    // `command`: the toggle command as GNOME should run it.
    GnomeKeybindingShortcut(
        std::unique_ptr<GnomeCustomKeybinding> keybinding, QString command, QObject* parent = nullptr);

    // The entry is written and follows the chord: GNOME's schemas are here and the user agreed.
    bool isAvailable() const override;
    // GNOME's schemas are here, so the entry can be offered.
    bool canOffer() const;
    bool isAgreed() const;
    // Agreeing writes the entry for the stored chord; turning it off removes the entry. When the
    // entry cannot be written, the agreement is not kept.
    Result<void, ShortcutError> setAgreed(bool agreed);
    QString command() const { return m_command; }

signals:
    void agreementChanged();

protected:
    Result<void, ShortcutError> grab(const QKeySequence& sequence) override;
    // The entry outlives this process: a quitting Meravox leaves it in place.
    void release() override { }

private:
    std::unique_ptr<GnomeCustomKeybinding> m_keybinding;
    QString m_command;
};
