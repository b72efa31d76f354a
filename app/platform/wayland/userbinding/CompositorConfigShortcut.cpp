/*
 * A shortcut that never grabs: grab checks the chord, then always fails with a compositorBinding
 * error carrying the configuration line for it, which configLine also gives for the stored chord.
 */
#include "app/platform/wayland/userbinding/CompositorConfigShortcut.h"

#include <utility>

CompositorConfigShortcut::CompositorConfigShortcut(
    KeybindingLine::Compositor compositor, QString command, QObject* parent)
    : GlobalShortcut(parent)
    , m_compositor(compositor)
    , m_command(std::move(command))
{
}

QString CompositorConfigShortcut::configLine() const
{
    return KeybindingLine::configLine(m_compositor, storedShortcut(), m_command);
}

Result<void, ShortcutError> CompositorConfigShortcut::grab(const QKeySequence& sequence)
{
    if (auto valid = validate(sequence); !valid)
        return valid;
    ShortcutError error {ShortcutError::Kind::compositorBinding};
    error.configLine = KeybindingLine::configLine(m_compositor, sequence, m_command);
    return error;
}
