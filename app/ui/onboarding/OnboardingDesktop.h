#pragma once

#include <functional>
#include <memory>

class GlobalShortcut;
class LoginItem;
class Recorder;

// What the setup pages ask of the desktop.
struct OnboardingDesktop {
    // The sound server has an input device.
    std::function<bool()> microphonePresent;
    // This program may type into other applications.
    std::function<bool()> typingAllowed;
    // Asks the desktop for leave to type into other applications; empty where nothing can
    // be asked (the card then only explains).
    std::function<void()> askTypingConsent;
    // The consent is asked in the desktop's own dialog (the RemoteDesktop portal), not in
    // its settings.
    bool typingConsentByPortal = false;
    // A recorder for the microphone check.
    std::function<std::unique_ptr<Recorder>()> makeRecorder;
    // Start at login; not owned.
    LoginItem* loginItem = nullptr;
    // The session's shortcut, which a newly recorded chord replaces at once; not owned.
    GlobalShortcut* globalShortcut = nullptr;
};
