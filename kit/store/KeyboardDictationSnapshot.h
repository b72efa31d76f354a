#pragma once

#include "kit/store/KitEnums.h"

#include <QString>

#include <optional>

// What the companion keyboard and the application have told each other, as read at one moment.
struct KeyboardDictationSnapshot {
    // unavailable, with the "open Meravox" message, unless the application's heartbeat is fresh.
    KeyboardDictationStatus status = KeyboardDictationStatus::unavailable;
    QString message;
    // The keyboard's last command; a new one has a larger commandID.
    std::optional<KeyboardDictationCommand> command;
    qint64 commandID = 0;
    bool isSessionFresh = false;
};
