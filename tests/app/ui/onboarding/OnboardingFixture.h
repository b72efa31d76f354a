#pragma once

#include "app/core/AppState.h"
#include "app/history/TranscriptionHistory.h"
#include "app/ui/onboarding/OnboardingPageView.h"
#include "app/ui/onboarding/OnboardingView.h"
#include "kit/store/InterfaceLanguage.h"
#include "platform/FakePlatform.h"
#include "platform/FakeRecorder.h"

#include <gtest/gtest.h>

#include <memory>

// A named part of a page or of the view (its object name); fails the test when there is none.
template <class T> T* part(const QWidget& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no part named " << name;
    return found;
}

// A session on fakes and the desktop answers the test sets: whether a microphone is there,
// whether typing is allowed, and the recorder the microphone check gets.
class OnboardingTest : public testing::Test {
protected:
    void SetUp() override
    {
        InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
        platform = std::move(fakes.platform);
        AppState::Collaborators c;
        c.platform = platform.get();
        c.recorder = std::make_unique<FakeRecorder>();
        c.history = std::make_unique<TranscriptionHistory>();
        c.observeWake = false;
        c.relaunch = [] { return false; };
        state = std::make_unique<AppState>(std::move(c));
    }

    void TearDown() override { InterfaceLanguage::instance().setLanguage(QStringLiteral("en")); }

    OnboardingDesktop desktop(bool withConsentStep = true, LoginItem* loginItem = nullptr)
    {
        OnboardingDesktop d;
        d.microphonePresent = [this] { return microphone; };
        d.typingAllowed = [this] { return typing; };
        if (withConsentStep)
            d.askTypingConsent = [this] { ++consentRequests; };
        d.makeRecorder = [this]() -> std::unique_ptr<Recorder> {
            auto recorder = std::make_unique<FakeRecorder>();
            recorder->meterLevel = checkLevel;
            recorder->startError = checkStartError;
            checkRecorder = recorder.get();
            return recorder;
        };
        d.loginItem = loginItem;
        d.globalShortcut = fakes.globalShortcut;
        return d;
    }

    FakePlatform fakes;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<AppState> state;
    bool microphone = true;
    bool typing = true;
    int consentRequests = 0;
    double checkLevel = 0;
    std::optional<RecorderError> checkStartError;
    FakeRecorder* checkRecorder = nullptr;
};
