#pragma once

#include "app/platform/Platform.h"
#include "platform/FakeBeep.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeGlobalShortcut.h"
#include "platform/FakeLoginItem.h"
#include "platform/FakeOverlayWindowHints.h"
#include "platform/FakePaster.h"
#include "platform/FakeWindowTracker.h"

#include <memory>

// A platform made of fakes. The fake pointers stay valid as long as the Platform lives, also
// after `platform` has been handed over.
struct FakePlatform {
    FakePlatform();

    std::unique_ptr<Platform> platform;
    FakeClipboard* clipboard = nullptr;
    FakeWindowTracker* windowTracker = nullptr;
    FakePaster* paster = nullptr;
    FakeGlobalShortcut* globalShortcut = nullptr;
    FakeLoginItem* loginItem = nullptr;
    FakeBeep* beep = nullptr;
    FakeOverlayWindowHints* overlayWindowHints = nullptr;
};
