/*
 * Supplies the default chord, reads and checks the stored one, and wraps a subclass's grab() and
 * release() so that m_shortcut is set only after a grab succeeds. Each change first releases the
 * held chord and clears m_shortcut, so a failed grab leaves nothing held unless the previous chord
 * can be grabbed again.
 */
#include "app/platform/GlobalShortcut.h"

#include "kit/store/SharedStore.h"

QKeySequence GlobalShortcut::defaultShortcut()
{
    return QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_Space);
}

QKeySequence GlobalShortcut::storedShortcut()
{
    const QString stored = SharedStore::value(SharedStore::Key::shortcut);
    const QKeySequence sequence = QKeySequence::fromString(stored, QKeySequence::PortableText);
    // An empty or unusable stored value falls back to Ctrl+Alt+Space.
    if (stored.isEmpty() || !validate(sequence))
        return defaultShortcut();
    return sequence;
}

Result<void, ShortcutError> GlobalShortcut::validate(const QKeySequence& sequence)
{
    // A multi-chord sequence such as "Ctrl+K, Ctrl+C" has count 2 and is refused.
    if (sequence.count() != 1)
        return ShortcutError {ShortcutError::Kind::invalid};
    const QKeyCombination combination = sequence[0];
    const Qt::Key key = combination.key();
    switch (key) {
    // A modifier or lock key alone cannot be the chord's key.
    case Qt::Key_unknown:
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return ShortcutError {ShortcutError::Kind::invalid};
    default:
        break;
    }
    // Without one of these the shortcut would swallow a key the user types.
    const Qt::KeyboardModifiers strong = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // F1 to F35 pass without a modifier. Shift+A fails, because Shift is not one of the required
    // modifiers.
    const bool functionKey = key >= Qt::Key_F1 && key <= Qt::Key_F35;
    if (!(combination.keyboardModifiers() & strong) && !functionKey)
        return ShortcutError {ShortcutError::Kind::invalid};
    return {};
}

Result<void, ShortcutError> GlobalShortcut::registerStoredShortcut()
{
    const QKeySequence sequence = storedShortcut();
    // The old chord is let go before the grab, so it is never held together with the new one.
    release();
    m_shortcut = {};
    auto result = grab(sequence);
    if (result) {
        m_shortcut = sequence;
        emit shortcutChanged();
    }
    return result;
}

Result<void, ShortcutError> GlobalShortcut::changeShortcut(const QKeySequence& sequence)
{
    if (auto valid = validate(sequence); !valid)
        return valid;
    const QKeySequence previous = m_shortcut;
    release();
    m_shortcut = {};
    auto result = grab(sequence);
    if (!result) {
        // If the previous chord cannot be grabbed again, nothing is held and m_shortcut stays
        // empty.
        if (!previous.isEmpty() && grab(previous))
            m_shortcut = previous;
        return result;
    }
    m_shortcut = sequence;
    // The choice is stored only after the grab has succeeded.
    SharedStore::setValue(SharedStore::Key::shortcut, sequence.toString(QKeySequence::PortableText));
    emit shortcutChanged();
    return {};
}

void GlobalShortcut::unregister()
{
    release();
    m_shortcut = {};
}
