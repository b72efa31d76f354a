#pragma once

#include "app/platform/Platform.h"

#include <memory>

// The desktop services where no desktop can be reached (or none is built in): paste leaves the text
// on the clipboard, no global shortcut, no overlay hints; `meravox --toggle` still works.
namespace NullPlatform {

std::unique_ptr<Platform> create();

} // namespace NullPlatform
