/*
 * Test doubles for dictation: PillRecorder stands in for the microphone, counting start and stop
 * calls and reporting capture from the time it started, with a fixed spectrum and level, and
 * PillSession builds an AppState over fake platform services, that recorder, a fresh history and
 * cloud callbacks that answer at once. Transcription counts its calls and returns the current
 * transcript, so a test can change the text before dictating; every other cloud call returns
 * immediately or passes its input back. Fields are initialised in declaration order, so the
 * platform is taken from the fakes before the constructor body runs and AppState takes ownership
 * of the recorder last.
 */
#pragma once

#include "audio/Recorder.h"
#include "core/AppState.h"
#include "history/TranscriptionHistory.h"
#include "platform/FakePlatform.h"
#include "store/InterfaceLanguage.h"

#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

// A microphone that records nothing and says when it started.
class PillRecorder : public Recorder {
public:
    int startCount = 0;
    int stopCount = 0;
    std::optional<QDateTime> started;

    Result<void, RecorderError> start() override
    {
        ++startCount;
        // started is both the capture flag and the start time that startedAt reports.
        started = QDateTime::currentDateTime();
        return {};
    }
    std::vector<float> stop() override
    {
        ++stopCount;
        started.reset();
        // Returns 16000 samples of 0.1 so the stop path always has non-empty audio to send on.
        return std::vector<float>(16000, 0.1f);
    }
    bool isCapturing() const override { return started.has_value(); }
    std::optional<QDateTime> startedAt() const override { return started; }
    Spectrum spectrum() const override
    {
        Spectrum bands;
        // Bands cycle through seven levels from 0.2 up to 0.5, so neighbouring bands differ.
        for (size_t i = 0; i < bands.size(); ++i)
            bands[i] = float(0.2 + 0.05 * double(i % 7));
        return bands;
    }
    double level() const override { return 0.6; }
    void setOnInterrupted(std::function<void()>) override { }
    void setOnChunk(std::function<void(std::span<const float>)>) override { }
    void setOnLevel(std::function<void(float)>) override { }
};

// A dictation session over fake desktop services, a fake microphone and a backend that answers
// every recording with `transcript`; Amharic dictation, English interface.
struct PillSession {
    FakePlatform fakes;
    // Relies on fakes being declared first: it is built before this member takes its platform.
    std::unique_ptr<Platform> platform = std::move(fakes.platform);
    // Non-owning; the recorder is owned by state, so this pointer is valid only while state lives.
    PillRecorder* recorder = nullptr;
    int transcriptions = 0;
    // Read by the transcribe callback on each call, so changing it affects later recordings.
    QString transcript = QStringLiteral("selam new");
    // Declared last so it is destroyed first, before transcriptions and transcript, which its
    // callbacks use.
    std::unique_ptr<AppState> state;

    PillSession()
    {
        InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
        AppState::Collaborators c;
        c.platform = platform.get();
        auto microphone = std::make_unique<PillRecorder>();
        recorder = microphone.get();
        c.recorder = std::move(microphone);
        c.history = std::make_unique<TranscriptionHistory>();
        c.observeWake = false;
        // Captures this, so the callback may run only while this PillSession exists.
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
        state->setDictationLanguage(AppState::DictationLanguage::amharic);
    }
};
