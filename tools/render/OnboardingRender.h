#pragma once

#include "RenderCommandLine.h"

// `meravox --render-onboarding [PATH] [dark] [page=N]`: draws one page of the setup window at
// 560 × 520 into a PNG at twice its size, with throwaway settings (the user's are neither read
// nor written), no tray icon and no running instance. The picture shows the microphone held and
// typing still to be allowed. Builds its own QApplication.
namespace OnboardingRender {

int run(int argc, char* argv[], const RenderCommandLine::Onboarding& options);

} // namespace OnboardingRender
