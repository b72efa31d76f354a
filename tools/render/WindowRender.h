#pragma once

#include "RenderCommandLine.h"

// `meravox --render-window TAB [PATH] [dark] [sample]`: draws the main window at 900 × 620 on one
// tab into a PNG at twice its size, with throwaway settings and history (the user's files are
// neither read nor written), no tray icon and no running instance. Builds its own QApplication.
namespace WindowRender {

// The Dictate tab's sample transcript: Amharic with a misspelt word.
QString dictateSample();
int run(int argc, char* argv[], const RenderCommandLine::Window& options);

} // namespace WindowRender
