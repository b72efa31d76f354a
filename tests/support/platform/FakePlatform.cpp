/*
 * Builds a Platform whose every service is a fake, and keeps a typed pointer to each fake so the
 * test can script and inspect it after handing the Platform over.
 */
#include "platform/FakePlatform.h"

#include <memory>

FakePlatform::FakePlatform()
    : platform(std::make_unique<Platform>())
{
    platform->name = QStringLiteral("fake");
    // Each raw pointer is taken before the unique_ptr is moved into the Platform; after the move
    // the local holds nothing.
    auto fakeClipboard = std::make_unique<FakeClipboard>();
    clipboard = fakeClipboard.get();
    auto fakeTracker = std::make_unique<FakeWindowTracker>();
    windowTracker = fakeTracker.get();
    // The paster gets the fake clipboard, so each paste keystroke records the text that would have
    // been pasted.
    auto fakePaster = std::make_unique<FakePaster>(clipboard);
    paster = fakePaster.get();
    auto fakeShortcut = std::make_unique<FakeGlobalShortcut>();
    globalShortcut = fakeShortcut.get();
    auto fakeLoginItem = std::make_unique<FakeLoginItem>();
    loginItem = fakeLoginItem.get();
    auto fakeBeep = std::make_unique<FakeBeep>();
    beep = fakeBeep.get();
    auto fakeHints = std::make_unique<FakeOverlayWindowHints>();
    overlayWindowHints = fakeHints.get();
    platform->clipboard = std::move(fakeClipboard);
    platform->windowTracker = std::move(fakeTracker);
    platform->paster = std::move(fakePaster);
    platform->globalShortcut = std::move(fakeShortcut);
    platform->loginItem = std::move(fakeLoginItem);
    platform->beep = std::move(fakeBeep);
    platform->overlayWindowHints = std::move(fakeHints);
}
