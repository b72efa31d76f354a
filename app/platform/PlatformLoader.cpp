#include "platform/PlatformLoader.h"

#include "log/Log.h"
#include "platform/AutostartLoginItem.h"
#include "platform/DesktopBeep.h"
#include "platform/QtClipboard.h"
#include "platform/null/NullGlobalShortcut.h"
#include "platform/null/NullPaster.h"
#include "platform/null/NullWindowTracker.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11GlobalShortcut.h"
#include "platform/x11/X11Paster.h"
#include "platform/x11/X11WindowTracker.h"

#include <QGuiApplication>

namespace PlatformLoader {

namespace {
Factory& overrideFactory()
{
    static Factory factory;
    return factory;
}
} // namespace

std::unique_ptr<Platform> loadNull()
{
    auto platform = std::make_unique<Platform>();
    platform->name = QStringLiteral("null");
    platform->clipboard = std::make_unique<QtClipboard>();
    platform->windowTracker = std::make_unique<NullWindowTracker>();
    platform->paster = std::make_unique<NullPaster>();
    platform->globalShortcut = std::make_unique<NullGlobalShortcut>();
    platform->loginItem = std::make_unique<AutostartLoginItem>();
    platform->beep = std::make_unique<DesktopBeep>();
    return platform;
}

std::unique_ptr<Platform> loadX11()
{
    auto connection = X11Connection::open();
    if (!connection)
        return nullptr;
    auto platform = std::make_unique<Platform>();
    platform->name = QStringLiteral("x11");
    platform->clipboard = std::make_unique<QtClipboard>();
    platform->windowTracker = std::make_unique<X11WindowTracker>(connection);
    platform->paster = std::make_unique<X11Paster>(connection, *platform->clipboard);
    platform->globalShortcut = std::make_unique<X11GlobalShortcut>(connection);
    platform->loginItem = std::make_unique<AutostartLoginItem>();
    platform->beep = std::make_unique<DesktopBeep>();
    return platform;
}

std::unique_ptr<Platform> load()
{
    if (overrideFactory())
        if (auto platform = overrideFactory()())
            return platform;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto platform = loadX11())
            return platform;
        qCInfo(lcMeravox) << "X server not reachable; desktop integration disabled";
    }
    return loadNull();
}

void setFactoryForTesting(Factory factory)
{
    overrideFactory() = std::move(factory);
}

} // namespace PlatformLoader
