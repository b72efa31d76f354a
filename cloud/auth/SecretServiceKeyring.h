#pragma once

#include <QCoroTask>

// The desktop's Secret Service (org.freedesktop.secrets) as far as the session store needs it:
// whether its default collection can take a write without the daemon prompting, and the one
// deliberate prompt that unlocks or creates it. Every call is asynchronous on the session bus.
namespace SecretServiceKeyring {

enum class State {
    // A write goes through without a prompt.
    unlocked,
    // Exists, but a write would ask for its password first.
    locked,
    // No default collection: a write would ask the user to choose a password for a new one.
    missing,
    // No Secret Service answers on the session bus (QtKeychain may still have another backend).
    unavailable,
};

// Asks without prompting (ReadAlias and the collection's Locked property).
QCoro::Task<State> defaultCollectionState();

// Unlocks the default collection, or creates it, through the service's own prompt, and answers
// the state once the user has finished with it.
QCoro::Task<State> askToUnlock();

} // namespace SecretServiceKeyring
