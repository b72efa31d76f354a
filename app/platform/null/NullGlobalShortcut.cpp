/*
 * Grabbing never succeeds: an invalid sequence returns validate's error, and a valid one returns
 * unavailable.
 */
#include "app/platform/null/NullGlobalShortcut.h"

Result<void, ShortcutError> NullGlobalShortcut::grab(const QKeySequence& sequence)
{
    if (auto valid = validate(sequence); !valid)
        return valid;
    return ShortcutError {ShortcutError::Kind::unavailable};
}
