#pragma once

#include "RenderCommandLine.h"

// `meravox --render-impact [PATH] [dark]`: draws the Impact page over a sample history into a PNG
// at twice its size, as tall as the page's content, and exits. The user's history is neither read
// nor written (the sample lives in a scratch home); the interface language is the user's, read
// from a copy of their settings.
// Builds its own QApplication.
namespace ImpactRender {

// The page's width: the main window's detail column.
inline constexpr int pageWidth = 710;

// The process's exit status: 0 once the PNG is written.
int run(int argc, char* argv[], const RenderCommandLine::Impact& options);

} // namespace ImpactRender
