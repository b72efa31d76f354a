#pragma once

#include "platform/Platform.h"

#include <functional>
#include <memory>

// Picks the desktop services for the running session: X11 when Qt runs on xcb and the X server
// answers, the null platform otherwise (paste leaves the text on the clipboard, no global
// shortcut; `meravox --toggle` still works).
namespace PlatformLoader {

using Factory = std::function<std::unique_ptr<Platform>()>;

std::unique_ptr<Platform> load();

std::unique_ptr<Platform> loadNull();
// Null when the X server cannot be reached.
std::unique_ptr<Platform> loadX11();

// Tests: load() returns what `factory` makes, unless it makes nothing; an empty factory
// restores the normal choice.
void setFactoryForTesting(Factory factory);

} // namespace PlatformLoader
