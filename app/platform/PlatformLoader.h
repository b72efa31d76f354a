#pragma once

#include "platform/Platform.h"

#include <QString>

#include <functional>
#include <memory>

// Picks the desktop services for the running session: X11 in an X11 session where Qt runs on xcb
// and the X server answers, the null platform otherwise (paste leaves the text on the clipboard,
// no global shortcut, no overlay hints; `meravox --toggle` still works). A Wayland session gets the
// null platform until a Wayland family sits beside x11: through XWayland the X11 services would
// see and reach only the X clients.
namespace PlatformLoader {

using Factory = std::function<std::unique_ptr<Platform>()>;

// What the choice goes by: XDG_SESSION_TYPE, WAYLAND_DISPLAY and Qt's platform plugin name.
struct Session {
    QString sessionType;
    QString waylandDisplay;
    QString qtPlatform;

    static Session current();
};

// A platform family ("x11" or "null") and the reason, for the log.
struct Choice {
    QString family;
    QString reason;
};

Choice choose(const Session& session);

// Loads what choose() picks for the current session and logs the choice.
std::unique_ptr<Platform> load();

std::unique_ptr<Platform> loadNull();
// Null when the X server cannot be reached.
std::unique_ptr<Platform> loadX11();

// Tests: load() returns what `factory` makes, unless it makes nothing; an empty factory
// restores the normal choice.
void setFactoryForTesting(Factory factory);

} // namespace PlatformLoader
