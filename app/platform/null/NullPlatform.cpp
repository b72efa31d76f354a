/*
 * Assembles a Platform for a desktop that offers no special services. The clipboard, login item
 * and beep get their ordinary implementations. The window tracker, paster, global shortcut and
 * overlay hints are the null variants, which report nothing and do nothing. The caller owns the
 * result.
 */
#include "app/platform/null/NullPlatform.h"

#include "app/platform/AutostartLoginItem.h"
#include "app/platform/DesktopBeep.h"
#include "app/platform/QtClipboard.h"
#include "app/platform/null/NullGlobalShortcut.h"
#include "app/platform/null/NullOverlayWindowHints.h"
#include "app/platform/null/NullPaster.h"
#include "app/platform/null/NullWindowTracker.h"

namespace NullPlatform {

std::unique_ptr<Platform> create()
{
    auto platform = std::make_unique<Platform>();
    platform->name = QStringLiteral("null");
    platform->clipboard = std::make_unique<QtClipboard>();
    platform->windowTracker = std::make_unique<NullWindowTracker>();
    platform->paster = std::make_unique<NullPaster>();
    platform->globalShortcut = std::make_unique<NullGlobalShortcut>();
    platform->loginItem = std::make_unique<AutostartLoginItem>();
    platform->beep = std::make_unique<DesktopBeep>();
    platform->overlayWindowHints = std::make_unique<NullOverlayWindowHints>();
    return platform;
}

} // namespace NullPlatform
