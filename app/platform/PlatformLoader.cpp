/*
 * Builds the Platform for the session. load() first asks the test factory, then lets choose() pick
 * a family from the session variables and Qt's platform plugin. It tries X11 and falls back to the
 * null services when X11 was not picked or its server cannot be reached. The final family and its
 * reason are logged, and the X11 services are all built on one shared connection.
 */
#include "platform/PlatformLoader.h"

#include "log/Log.h"
#include "platform/AutostartLoginItem.h"
#include "platform/DesktopBeep.h"
#include "platform/QtClipboard.h"
#include "platform/null/NullGlobalShortcut.h"
#include "platform/null/NullOverlayWindowHints.h"
#include "platform/null/NullPaster.h"
#include "platform/null/NullWindowTracker.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11GlobalShortcut.h"
#include "platform/x11/X11OverlayWindowHints.h"
#include "platform/x11/X11Paster.h"
#include "platform/x11/X11SelectionReader.h"
#include "platform/x11/X11WindowTracker.h"

#include <QGuiApplication>

namespace PlatformLoader {

namespace {
// A function-local static: built on first use and empty until setFactoryForTesting() fills it.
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
    // The clipboard, login item and beep are the same kinds as on X11; the other four services are
    // the null ones.
    platform->clipboard = std::make_unique<QtClipboard>();
    platform->windowTracker = std::make_unique<NullWindowTracker>();
    platform->paster = std::make_unique<NullPaster>();
    platform->globalShortcut = std::make_unique<NullGlobalShortcut>();
    platform->loginItem = std::make_unique<AutostartLoginItem>();
    platform->beep = std::make_unique<DesktopBeep>();
    platform->overlayWindowHints = std::make_unique<NullOverlayWindowHints>();
    return platform;
}

std::unique_ptr<Platform> loadX11()
{
    // No connection means the X server cannot be reached; returning null lets load() fall back to
    // the null platform.
    auto connection = X11Connection::open();
    if (!connection)
        return nullptr;
    auto platform = std::make_unique<Platform>();
    platform->name = QStringLiteral("x11");
    // Read off the GUI thread: an image or an office selection takes a while to hand over.
    platform->clipboard = std::make_unique<QtClipboard>(
        [] { return X11SelectionReader::read(QByteArrayLiteral("CLIPBOARD"), X11SelectionReader::Limits {}); });
    platform->windowTracker = std::make_unique<X11WindowTracker>(connection);
    // The paster is given the clipboard made just above, from the same Platform.
    platform->paster = std::make_unique<X11Paster>(connection, *platform->clipboard);
    platform->globalShortcut = std::make_unique<X11GlobalShortcut>(connection);
    platform->loginItem = std::make_unique<AutostartLoginItem>();
    platform->beep = std::make_unique<DesktopBeep>();
    // When X11 hints cannot be created, the null hints stand in, so overlayWindowHints is never
    // left empty.
    if (auto hints = X11OverlayWindowHints::create())
        platform->overlayWindowHints = std::move(hints);
    else
        platform->overlayWindowHints = std::make_unique<NullOverlayWindowHints>();
    return platform;
}

Session Session::current()
{
    return {qEnvironmentVariable("XDG_SESSION_TYPE"), qEnvironmentVariable("WAYLAND_DISPLAY"),
        QGuiApplication::platformName()};
}

Choice choose(const Session& session)
{
    // Trimmed and lowercased, so " Wayland " counts as wayland.
    const QString type = session.sessionType.trimmed().toLower();
    if (type == QLatin1String("wayland"))
        return {QStringLiteral("null"), QStringLiteral("Wayland session (XDG_SESSION_TYPE=wayland)")};
    // With no x11 session type but WAYLAND_DISPLAY set, it still counts as Wayland; e.g. type ""
    // with display "wayland-0" gives null, while type "x11" ignores the variable.
    if (type != QLatin1String("x11") && !session.waylandDisplay.isEmpty())
        return {
            QStringLiteral("null"), QStringLiteral("Wayland session (WAYLAND_DISPLAY=%1)").arg(session.waylandDisplay)};
    // Even in an X11 session Qt must run on xcb; e.g. platform "offscreen" gives null.
    if (session.qtPlatform != QLatin1String("xcb"))
        return {QStringLiteral("null"), QStringLiteral("Qt platform \"%1\" is not xcb").arg(session.qtPlatform)};
    return {QStringLiteral("x11"), QStringLiteral("X11 session, Qt on xcb")};
}

std::unique_ptr<Platform> load()
{
    // A factory that returns null falls through to the normal choice.
    if (overrideFactory())
        if (auto platform = overrideFactory()())
            return platform;
    Choice choice = choose(Session::current());
    std::unique_ptr<Platform> platform;
    if (choice.family == QLatin1String("x11")) {
        platform = loadX11();
        // The reason is replaced so the log says why X11 was not used.
        if (!platform)
            choice = {QStringLiteral("null"), QStringLiteral("X server not reachable")};
    }
    if (!platform)
        platform = loadNull();
    qCInfo(lcMeravox).noquote() << QStringLiteral("desktop platform %1 (%2)").arg(choice.family, choice.reason);
    return platform;
}

void setFactoryForTesting(Factory factory)
{
    // An empty Factory makes the check in load() false again, restoring the normal choice.
    overrideFactory() = std::move(factory);
}

} // namespace PlatformLoader
