#pragma once

#include "platform/Beep.h"
#include "platform/Clipboard.h"
#include "platform/GlobalShortcut.h"
#include "platform/LoginItem.h"
#include "platform/OverlayWindowHints.h"
#include "platform/Paster.h"
#include "platform/WindowTracker.h"

#include <QString>

#include <memory>

// The desktop services of one session, chosen at launch by PlatformLoader.
struct Platform {
    // "x11" or "null" (tests name their own).
    QString name;
    // Declared before the services that use them, so they are destroyed after them.
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<WindowTracker> windowTracker;
    std::unique_ptr<Paster> paster;
    std::unique_ptr<GlobalShortcut> globalShortcut;
    std::unique_ptr<LoginItem> loginItem;
    std::unique_ptr<Beep> beep;
    std::unique_ptr<OverlayWindowHints> overlayWindowHints;
};
