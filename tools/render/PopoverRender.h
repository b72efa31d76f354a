#pragma once

#include "RenderCommandLine.h"

// `meravox --render-popover`: draws the popover into a PNG at twice its size and exits, without
// a tray icon, a running instance or a microphone. Runs in a scratch home over a copy of the
// user's settings, so `quota=N` never reaches the user's file. Builds its own QApplication.
namespace PopoverRender {

// The process's exit status: 0 once the PNG is written.
int run(int argc, char* argv[], const RenderCommandLine::Popover& options);

} // namespace PopoverRender
