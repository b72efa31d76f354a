#pragma once

#include "app/platform/Platform.h"

#include <QString>

#include <functional>
#include <memory>

// Picks the desktop services for the running session: X11 in an X11 session where Qt runs on xcb
// and the X server answers; Wayland in a Wayland session, each service through what the
// compositor sanctions (portals, wlroots protocols, the desktop's own key bindings); the null
// platform otherwise (paste leaves the text on the clipboard, no global shortcut, no overlay
// hints; `meravox --toggle` still works). X11 services are never used in a Wayland session:
// through XWayland they would see and reach only the X clients.
namespace PlatformLoader {

using Factory = std::function<std::unique_ptr<Platform>()>;

// What the choice goes by: XDG_SESSION_TYPE, WAYLAND_DISPLAY and Qt's platform plugin name.
struct Session {
    QString sessionType;
    QString waylandDisplay;
    QString qtPlatform;
    // DISPLAY: in a Wayland session, XWayland's display.
    QString x11Display;

    static Session current();
};

// A platform family ("x11", "wayland" or "null") and the reason, for the log.
struct Choice {
    QString family;
    QString reason;
};

Choice choose(const Session& session);

// Loads what choose() picks for the current session and logs the choice; the null platform where
// this build has no backend for the session (MERAVOX_WITH_X11, MERAVOX_WITH_WAYLAND).
std::unique_ptr<Platform> load();

std::unique_ptr<Platform> loadNull();
// Null when the X server cannot be reached, or when this build has no X11 backend.
std::unique_ptr<Platform> loadX11();
// Null when this build has no Wayland backend.
std::unique_ptr<Platform> loadWayland(const Session& session);
// The Wayland shortcut where no portal offers one: an entry in GNOME's keyboard settings where
// XDG_CURRENT_DESKTOP (`currentDesktop`) names GNOME and its schemas are installed; elsewhere the
// line for the compositor's own configuration (none without the Wayland backend). `executable`:
// the program the binding runs. Appends its line to `facts`.
std::unique_ptr<GlobalShortcut> waylandShortcutFallback(
    const QString& currentDesktop, const QString& executable, QStringList& facts);

// Before the application object exists: in a Wayland session with XWayland, our windows run as X11
// clients, where a floating pill can stay on top, unfocused, and where it is placed. The user's own
// QT_QPA_PLATFORM wins. Returns the Qt platform it asked for, or nothing when it left Qt alone.
QString preferXWaylandForWindows();

// Tests: load() returns what `factory` makes, unless it makes nothing; an empty factory
// restores the normal choice.
void setFactoryForTesting(Factory factory);

} // namespace PlatformLoader
