#pragma once

#include "app/core/CommandLine.h"

// `meravox --render-popover`: draws the popover into a PNG at twice its size and exits, without
// a tray icon, a running instance or a microphone. Builds its own QApplication.
namespace PopoverRender {

// The process's exit status: 0 once the PNG is written.
int run(int argc, char* argv[], const CommandLine::RenderPopover& options);

} // namespace PopoverRender
