#pragma once

#include "app/platform/Beep.h"
#include "app/platform/Clipboard.h"
#include "app/platform/GlobalShortcut.h"
#include "app/platform/LoginItem.h"
#include "app/platform/OverlayWindowHints.h"
#include "app/platform/Paster.h"
#include "app/platform/WindowTracker.h"

#include <QString>
#include <QStringList>

#include <memory>

// The desktop services of one session, chosen at launch by PlatformLoader.
struct Platform {
    // "x11", "wayland" or "null" (tests name their own).
    QString name;
    // For the launch log: which way each service works here, and why the others were passed over.
    QStringList facts;
    // Declared before the services that use them, so they are destroyed after them.
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<WindowTracker> windowTracker;
    std::unique_ptr<Paster> paster;
    std::unique_ptr<GlobalShortcut> globalShortcut;
    std::unique_ptr<LoginItem> loginItem;
    std::unique_ptr<Beep> beep;
    std::unique_ptr<OverlayWindowHints> overlayWindowHints;
};
