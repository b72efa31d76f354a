/*
 * A gtest fixture that builds an AppState over the fake platform, a FakeRecorder and a
 * default-constructed TranscriptionHistory, setting the interface language to English before and
 * after each test; tests reach the fakes through fakes and drive the session through state.
 */
#pragma once

#include "app/core/AppState.h"
#include "app/history/TranscriptionHistory.h"
#include "kit/store/InterfaceLanguage.h"
#include "platform/FakePlatform.h"
#include "platform/FakeRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// gtest uses this PrintTo to print QString values in failure messages as quoted text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A session over the fake platform and a fake microphone, with an English interface.
class SessionTest : public testing::Test {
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

    FakePlatform fakes;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<AppState> state;
};
