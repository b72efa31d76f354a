/*
 * Builds a dictation session for pill tests: FakePlatform supplies desktop services, a
 * FakeRecorder supplies a second of level samples, band levels and a meter level, and the cloud
 * functions answer at once. Only transcribe does work, counting calls and returning transcript.
 * The dictation language is stored after AppState exists.
 */
#pragma once

#include "app/audio/Recorder.h"
#include "app/core/AppState.h"
#include "app/history/TranscriptionHistory.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/SharedStore.h"
#include "platform/FakePlatform.h"
#include "platform/FakeRecorder.h"

#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

// A dictation session over fake desktop services, a fake microphone and a backend that answers
// every recording with `transcript`; Amharic dictation, English interface.
struct PillSession {
    FakePlatform fakes;
    // Declared after fakes so fakes is already built when its platform is moved out.
    std::unique_ptr<Platform> platform = std::move(fakes.platform);
    // Keeps access to the fake microphone after ownership moves into AppState.
    FakeRecorder* recorder = nullptr;
    int transcriptions = 0;
    QString transcript = QStringLiteral("selam new");
    std::unique_ptr<AppState> state;

    PillSession()
    {
        InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
        AppState::Collaborators c;
        c.platform = platform.get();
        auto microphone = std::make_unique<FakeRecorder>();
        // 16000 samples at 0.1, one second if the rate is 16 kHz.
        microphone->samples.assign(16000, 0.1f);
        for (size_t i = 0; i < microphone->bands.size(); ++i)
            microphone->bands[i] = float(0.2 + 0.05 * double(i % 7));
        microphone->meterLevel = 0.6;
        recorder = microphone.get();
        c.recorder = std::move(microphone);
        c.history = std::make_unique<TranscriptionHistory>();
        c.observeWake = false;
        // Reads transcript when called, so a test may change it before dictating.
        c.cloud.transcribe = [this](std::vector<float>, bool) -> QCoro::Task<Result<QString, CloudError>> {
            ++transcriptions;
            co_return transcript;
        };
        c.cloud.correct = [](QString text) -> QCoro::Task<QString> { co_return text; };
        c.cloud.probeQuota = []() -> QCoro::Task<bool> { co_return false; };
        c.cloud.recordConsent = [](bool, QString) -> QCoro::Task<> { co_return; };
        c.cloud.submitContribution
            = [](std::vector<float>, QString, std::optional<QString>, double) -> QCoro::Task<> { co_return; };
        c.cloud.reportPerformance = [](ProxyService::PerformanceReport) -> QCoro::Task<> { co_return; };
        state = std::make_unique<AppState>(std::move(c));
        SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::amharic);
    }
};
