/*
 * Picks and builds the desktop platform, the set of services the app uses for the clipboard,
 * typing, the active window, the shortcut and the overlay. load first tries a test factory, then
 * reads the session from the environment and Qt, lets choose name a family with a reason, builds
 * that family, and falls back to the null platform when the family is not built in or cannot
 * connect. Each loader records facts on what it could and could not use, and load logs the choice
 * and every fact. preferXWaylandForWindows sets QT_QPA_PLATFORM, which Qt reads only when the GUI
 * application is created.
 */
#include "app/shell/PlatformLoader.h"

#include "app/platform/null/NullGlobalShortcut.h"
#include "app/platform/null/NullPlatform.h"
#include "kit/log/Log.h"

#if MERAVOX_WITH_X11 || MERAVOX_WITH_WAYLAND
#include "app/platform/AutostartLoginItem.h"
#include "app/platform/DesktopBeep.h"
#include "app/platform/QtClipboard.h"
#include "app/platform/null/NullOverlayWindowHints.h"
#include "app/platform/null/NullPaster.h"
#include "app/platform/null/NullWindowTracker.h"
#endif
#if MERAVOX_WITH_X11
#include "app/platform/x11/X11Connection.h"
#include "app/platform/x11/X11GlobalShortcut.h"
#include "app/platform/x11/X11OverlayWindowHints.h"
#include "app/platform/x11/X11Paster.h"
#include "app/platform/x11/X11SelectionReader.h"
#include "app/platform/x11/X11WindowTracker.h"
#endif
#if MERAVOX_WITH_WAYLAND
#include "app/platform/wayland/WaylandConnection.h"
#include "app/platform/wayland/WlrDataControlClipboard.h"
#include "app/platform/wayland/WlrToplevelTracker.h"
#include "app/platform/wayland/WlrVirtualKeyboardPaster.h"
#include "app/platform/wayland/gnome/GnomeKeybindingShortcut.h"
#include "app/platform/wayland/portal/PortalGlobalShortcut.h"
#include "app/platform/wayland/portal/PortalRemoteDesktopPaster.h"
#include "app/platform/wayland/userbinding/CompositorConfigShortcut.h"
#include "app/platform/wayland/userbinding/KeybindingLine.h"
#include "kit/store/SharedStore.h"

#include <QDBusConnection>
#endif

#include <QCoreApplication>
#include <QGuiApplication>

#include <chrono>
#include <utility>

namespace PlatformLoader {

namespace {
Factory& overrideFactory()
{
    // Created on first use; an empty Factory means no override.
    static Factory factory;
    return factory;
}
} // namespace

std::unique_ptr<Platform> loadNull()
{
    return NullPlatform::create();
}

std::unique_ptr<Platform> loadX11()
{
#if MERAVOX_WITH_X11
    // One shared connection serves the tracker, the paster and the shortcut, each holding a share
    // of it.
    auto connection = X11Connection::open();
    // A null result here makes load report that the X server is not reachable.
    if (!connection)
        return nullptr;
    auto platform = std::make_unique<Platform>();
    platform->name = QStringLiteral("x11");
    // Read off the GUI thread: an image or an office selection takes a while to hand over.
    platform->clipboard = std::make_unique<QtClipboard>(
        [] { return X11SelectionReader::read(QByteArrayLiteral("CLIPBOARD"), X11SelectionReader::Limits {}); });
    platform->windowTracker = std::make_unique<X11WindowTracker>(connection);
    // The paster holds the clipboard by reference, so the clipboard has to be set first and
    // outlive it.
    platform->paster = std::make_unique<X11Paster>(connection, *platform->clipboard);
    platform->globalShortcut = std::make_unique<X11GlobalShortcut>(connection);
    platform->loginItem = std::make_unique<AutostartLoginItem>();
    platform->beep = std::make_unique<DesktopBeep>();
    // Without X11 hints the null ones are used, so overlayWindowHints is never left empty.
    if (auto hints = X11OverlayWindowHints::create())
        platform->overlayWindowHints = std::move(hints);
    else
        platform->overlayWindowHints = std::make_unique<NullOverlayWindowHints>();
    return platform;
#else
    return nullptr;
#endif
}

std::unique_ptr<Platform> loadWayland([[maybe_unused]] const Session& session)
{
#if MERAVOX_WITH_WAYLAND
    auto platform = std::make_unique<Platform>();
    platform->name = QStringLiteral("wayland");
    // Qt on xcb inside a Wayland session means the app's windows go through XWayland.
    const bool windowsOnXWayland = session.qtPlatform == QLatin1String("xcb");
    platform->facts << (windowsOnXWayland
            ? QStringLiteral("windows: X11 client through XWayland (%1)").arg(session.x11Display)
            : QStringLiteral("windows: native Wayland client (no XWayland); the pill may take the focus"));
    // Our own connection for the wlroots protocols; Qt's (if any) is not ours to bind globals on.
    const auto wayland = WaylandConnection::open(session.waylandDisplay);
    if (!wayland)
        platform->facts << QStringLiteral("wayland: no connection of our own to %1").arg(session.waylandDisplay);

    std::unique_ptr<WlrToplevelTracker> toplevels;
    if (wayland)
        toplevels = WlrToplevelTracker::create(wayland);
    // Taken before the tracker moves into the platform; the object stays put, so the pointer stays
    // valid for the virtual keyboard paster, and is null when there is no tracker.
    const WlrToplevelTracker* tracker = toplevels.get();
    if (toplevels) {
        platform->facts << QStringLiteral("active window: wlr foreign-toplevel app id");
        platform->windowTracker = std::move(toplevels);
    } else {
        platform->facts << QStringLiteral("active window: unknown (no wlr foreign-toplevel), pastes use Ctrl+V");
        platform->windowTracker = std::make_unique<NullWindowTracker>();
    }

    // Data-control needs our own connection; without one, or without the protocol, Qt's clipboard
    // is used.
    if (auto clipboard = wayland ? WlrDataControlClipboard::create(wayland) : nullptr) {
        platform->facts << QStringLiteral("clipboard: wlr data-control, without focus");
        platform->clipboard = std::move(clipboard);
    } else {
        platform->facts << QStringLiteral("clipboard: Qt's (no wlr data-control)");
        platform->clipboard = std::make_unique<QtClipboard>();
    }

    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    // Only these portal backends implement RemoteDesktop, though every backend advertises it.
    if (desktop.contains(QLatin1String("GNOME"), Qt::CaseInsensitive)
        || desktop.contains(QLatin1String("KDE"), Qt::CaseInsensitive)) {
        // Built on the clipboard chosen above, which it uses by reference.
        auto paster = std::make_unique<PortalRemoteDesktopPaster>(QDBusConnection::sessionBus(), *platform->clipboard);
        // Before setup is done, onboarding's typing card asks; GNOME's consent dialog should not
        // greet a first launch unexplained.
        if (SharedStore::value(SharedStore::Key::onboardingComplete))
            paster->start();
        platform->paster = std::move(paster);
        platform->facts << QStringLiteral("typing: RemoteDesktop portal (%1), started once per run").arg(desktop);
    } else if (auto paster
        = wayland ? WlrVirtualKeyboardPaster::create(wayland, *platform->clipboard, tracker) : nullptr) {
        platform->facts << QStringLiteral("typing: wlr virtual keyboard with our own keymap");
        platform->paster = std::move(paster);
    } else {
        // With no way to type, the null paster is used, as the fact below says.
        platform->paster = std::make_unique<NullPaster>();
        platform->facts << QStringLiteral("typing: none (no RemoteDesktop portal on this desktop, no wlr virtual "
                                          "keyboard), transcripts are left on the clipboard");
    }
    // The toplevels and the clipboard's owner as they are now, before the session asks for them.
    if (wayland && !wayland->roundtrip(std::chrono::milliseconds(500)))
        platform->facts << QStringLiteral("wayland: the first window list did not arrive in time");
    // The portal first; where it turns out absent, the desktop's own key bindings.
    platform->globalShortcut = std::make_unique<PortalGlobalShortcut>(QDBusConnection::sessionBus(),
        waylandShortcutFallback(desktop, QCoreApplication::applicationFilePath(), platform->facts));
    platform->facts << QStringLiteral("shortcut: the GlobalShortcuts portal is tried first, then the way above");
    platform->loginItem = std::make_unique<AutostartLoginItem>();
    platform->beep = std::make_unique<DesktopBeep>();
    std::unique_ptr<OverlayWindowHints> hints;
#if MERAVOX_WITH_X11
    // Hints need an X window, so they are made only when the windows go through XWayland in a
    // build with X11.
    if (windowsOnXWayland)
        hints = X11OverlayWindowHints::create();
#endif
    if (hints)
        platform->overlayWindowHints = std::move(hints);
    else
        platform->overlayWindowHints = std::make_unique<NullOverlayWindowHints>();
    return platform;
#else
    return nullptr;
#endif
}

std::unique_ptr<GlobalShortcut> waylandShortcutFallback(
    [[maybe_unused]] const QString& currentDesktop, [[maybe_unused]] const QString& executable, QStringList& facts)
{
#if MERAVOX_WITH_WAYLAND
    const QString command = KeybindingLine::toggleCommand(executable);
    // XDG_CURRENT_DESKTOP is a colon-separated list, so a value such as "ubuntu:GNOME" matches on
    // its second entry.
    const bool gnome = currentDesktop.split(QLatin1Char(':')).contains(QLatin1String("GNOME"), Qt::CaseInsensitive);
    if (gnome) {
        auto shortcut = std::make_unique<GnomeKeybindingShortcut>(std::make_unique<GnomeCustomKeybinding>(), command);
        // Without the keybinding schema, GNOME falls to the generic compositor way, where the user
        // binds the command by hand.
        if (shortcut->canOffer()) {
            facts << (shortcut->isAgreed()
                    ? QStringLiteral("shortcut: GNOME custom keybinding running `%1` (the user agreed)").arg(command)
                    : QStringLiteral("shortcut: GNOME custom keybinding, offered in Settings (not agreed yet)"));
            return shortcut;
        }
        facts << QStringLiteral("shortcut: GNOME without the settings daemon's keybinding schema, so no custom "
                                "keybinding; the user binds `%1`")
                     .arg(command);
        return std::make_unique<CompositorConfigShortcut>(KeybindingLine::Compositor::other, command);
    }
    const KeybindingLine::Compositor compositor = KeybindingLine::compositorOf(currentDesktop);
    auto shortcut = std::make_unique<CompositorConfigShortcut>(compositor, command);
    const QString line = shortcut->configLine();
    // An empty line means no configuration line is known for this compositor.
    facts << (line.isEmpty()
            ? QStringLiteral("shortcut: none on \"%1\"; the user binds `%2` in the desktop's settings")
                  .arg(currentDesktop, command)
            : QStringLiteral("shortcut: the compositor's configuration, the line shown in Settings: %1").arg(line));
    return shortcut;
#else
    // A build without Wayland always gets the null shortcut and records that.
    facts << QStringLiteral("shortcut: none (this build has no Wayland backend)");
    return std::make_unique<NullGlobalShortcut>();
#endif
}

namespace {
bool isWaylandSession(const QString& sessionType, const QString& waylandDisplay)
{
    const QString type = sessionType.trimmed().toLower();
    // An explicit "x11" wins over a set WAYLAND_DISPLAY; an empty or unknown type counts as
    // Wayland only when WAYLAND_DISPLAY is set. Case and spaces in the type are ignored, so "
    // Wayland " matches.
    return type == QLatin1String("wayland") || (type != QLatin1String("x11") && !waylandDisplay.isEmpty());
}
} // namespace

QString preferXWaylandForWindows()
{
    // A platform the user chose is left as it is.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return {};
    if (!isWaylandSession(qEnvironmentVariable("XDG_SESSION_TYPE"), qEnvironmentVariable("WAYLAND_DISPLAY")))
        return {};
    // Without DISPLAY there is no X server to use through XWayland.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return {};
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The name is returned for the caller to report; an empty result means nothing was changed.
    return QStringLiteral("xcb");
}

Session Session::current()
{
    return {qEnvironmentVariable("XDG_SESSION_TYPE"), qEnvironmentVariable("WAYLAND_DISPLAY"),
        QGuiApplication::platformName(), qEnvironmentVariable("DISPLAY")};
}

Choice choose(const Session& session)
{
    if (isWaylandSession(session.sessionType, session.waylandDisplay)) {
        if (session.waylandDisplay.isEmpty())
            return {QStringLiteral("null"), QStringLiteral("Wayland session without WAYLAND_DISPLAY")};
        // Qt's platform names for Wayland start with "wayland", so variants of it pass; any other
        // platform besides xcb, such as offscreen, gets the null platform.
        if (session.qtPlatform != QLatin1String("xcb") && !session.qtPlatform.startsWith(QLatin1String("wayland")))
            return {
                QStringLiteral("null"), QStringLiteral("Qt platform \"%1\" is not a desktop").arg(session.qtPlatform)};
        return {QStringLiteral("wayland"),
            QStringLiteral("Wayland session (WAYLAND_DISPLAY=%1)").arg(session.waylandDisplay)};
    }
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
    const Session session = Session::current();
    Choice choice = choose(session);
    std::unique_ptr<Platform> platform;
    if (choice.family == QLatin1String("x11")) {
        platform = loadX11();
        // In a build with X11, a null platform means the connection failed; otherwise the backend
        // is simply not built in.
        if (!platform)
            choice = {QStringLiteral("null"),
                MERAVOX_WITH_X11 ? QStringLiteral("X server not reachable")
                                 : QStringLiteral("%1, but this build has no X11 backend").arg(choice.reason)};
    } else if (choice.family == QLatin1String("wayland")) {
        platform = loadWayland(session);
        // loadWayland returns null only in builds without the Wayland backend.
        if (!platform)
            choice = {
                QStringLiteral("null"), QStringLiteral("%1, but this build has no Wayland backend").arg(choice.reason)};
    }
    // Covers a null choice as well as a loader that failed, so load never returns null.
    if (!platform)
        platform = loadNull();
    qCInfo(lcMeravox).noquote() << QStringLiteral("desktop platform %1 (%2)").arg(choice.family, choice.reason);
    for (const QString& fact : std::as_const(platform->facts))
        qCInfo(lcMeravox).noquote() << QStringLiteral("  %1").arg(fact);
    return platform;
}

void setFactoryForTesting(Factory factory)
{
    // Setting an empty Factory goes back to normal loading.
    overrideFactory() = std::move(factory);
}

} // namespace PlatformLoader
