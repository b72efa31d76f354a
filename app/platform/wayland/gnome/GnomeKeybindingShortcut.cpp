/*
 * Presents a GnomeCustomKeybinding as a GlobalShortcut, gated by an agreement flag kept in
 * SharedStore. setAgreed(true) stores the flag and registers the stored chord through the base
 * class. grab converts a chord into a GNOME accelerator and writes the entry that runs m_command.
 * setAgreed(false) clears the flag, removes the entry and unregisters. release does nothing, so
 * the entry outlives the process.
 */
#include "app/platform/wayland/gnome/GnomeKeybindingShortcut.h"

#include "app/platform/wayland/userbinding/KeybindingLine.h"
#include "kit/store/SharedStore.h"

#include <utility>

GnomeKeybindingShortcut::GnomeKeybindingShortcut(
    std::unique_ptr<GnomeCustomKeybinding> keybinding, QString command, QObject* parent)
    : GlobalShortcut(parent)
    , m_keybinding(std::move(keybinding))
    , m_command(std::move(command))
{
}

bool GnomeKeybindingShortcut::canOffer() const
{
    return m_keybinding->isSupported();
}

bool GnomeKeybindingShortcut::isAgreed() const
{
    return SharedStore::value(SharedStore::Key::gnomeKeybindingAgreed);
}

bool GnomeKeybindingShortcut::isAvailable() const
{
    return canOffer() && isAgreed();
}

Result<void, ShortcutError> GnomeKeybindingShortcut::setAgreed(bool agreed)
{
    // Already agreed with a chord held: nothing is rewritten and no signal is sent.
    if (agreed && isAgreed() && !shortcut().isEmpty())
        return {};
    if (!agreed) {
        SharedStore::setValue(SharedStore::Key::gnomeKeybindingAgreed, false);
        m_keybinding->remove();
        unregister();
        emit agreementChanged();
        return {};
    }
    if (!canOffer())
        return ShortcutError {ShortcutError::Kind::unavailable};
    SharedStore::setValue(SharedStore::Key::gnomeKeybindingAgreed, true);
    // On failure the flag goes back to false, so isAgreed never reports an entry that was not
    // written; agreementChanged fires either way.
    auto registered = registerStoredShortcut();
    if (!registered)
        SharedStore::setValue(SharedStore::Key::gnomeKeybindingAgreed, false);
    emit agreementChanged();
    return registered;
}

Result<void, ShortcutError> GnomeKeybindingShortcut::grab(const QKeySequence& sequence)
{
    if (auto valid = validate(sequence); !valid)
        return valid;
    if (!canOffer())
        return ShortcutError {ShortcutError::Kind::unavailable};
    if (!isAgreed())
        return ShortcutError {ShortcutError::Kind::desktopBindingOff};
    // An empty accelerator means the chord has no GNOME form, so it is rejected before anything is
    // written.
    const QString binding = KeybindingLine::gnomeAccelerator(sequence);
    if (binding.isEmpty())
        return ShortcutError {ShortcutError::Kind::invalid};
    return m_keybinding->write({QString::fromLatin1(entryName), m_command, binding});
}
