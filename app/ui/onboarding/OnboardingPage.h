#pragma once

// The setup's pages, in the order the user meets them.
enum class OnboardingPage {
    welcome,
    // How dictation works, with the shortcut as set.
    steps,
    // Whether recordings may help train the recogniser.
    privacy,
    // Leave to hear the microphone and to type into other apps.
    typing,
    // The shortcut (or the desktop's way to set one) and start at login; the last page.
    shortcut,
};

inline constexpr int onboardingPageCount = 5;
