/*
 * Shared fixture for the settings tests. SetUp and TearDown set the interface to English.
 * makeSession builds an AppState over the fake platform, a FakeRecorder and a new history, with
 * wake observation off and relaunch refused. Its cloud callbacks count quota probes and record
 * each consent choice instead of sending it. A test calls makeSession, or builds state itself,
 * before using the session.
 */
#pragma once

#include "app/core/AppState.h"
#include "app/english/LocalEnglishTranscriber.h"
#include "app/history/TranscriptionHistory.h"
#include "kit/store/InterfaceLanguage.h"
#include "platform/FakePlatform.h"
#include "platform/FakeRecorder.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Lets gtest print a QString in failure messages as quoted text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A session over the fake platform and a fake microphone, with an English interface; consent
// reports are recorded instead of sent.
class SettingsTest : public testing::Test {
protected:
    void SetUp() override { InterfaceLanguage::instance().setLanguage(QStringLiteral("en")); }

    void TearDown() override
    {
        // The session is released before the language is reset, so no view or session reacts to
        // the reset.
        state.reset();
        InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
    }

    // `english`: the on-device transcriber the session uses (nothing: the shared one).
    void makeSession(LocalEnglishTranscriber* english = nullptr)
    {
        // The fake platform is moved out of fakes, so a second call in one test would give the
        // session a null platform. The test-facing pointers in fakes, such as loginItem and
        // paster, stay usable.
        platform = std::move(fakes.platform);
        AppState::Collaborators c;
        c.platform = platform.get();
        c.recorder = std::make_unique<FakeRecorder>();
        c.history = std::make_unique<TranscriptionHistory>();
        c.observeWake = false;
        c.relaunch = [] { return false; };
        c.englishTranscriber = english;
        // Each quota probe is counted and reports false. This lets tests check that a view asked
        // for fresh figures.
        c.cloud.probeQuota = [this]() -> QCoro::Task<bool> {
            ++quotaProbes;
            co_return false;
        };
        // Consent choices are appended in order, and the second argument is ignored.
        c.cloud.recordConsent = [this](bool consent, QString) -> QCoro::Task<> {
            consentReports << consent;
            co_return;
        };
        state = std::make_unique<AppState>(std::move(c));
    }

    FakePlatform fakes;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<AppState> state;
    int quotaProbes = 0;
    QList<bool> consentReports;
};
