#pragma once

#include "FakeBackend.h"
#include "RunTask.h"
#include "app/audio/Recorder.h"
#include "app/core/AppState.h"
#include "app/english/EnglishRecognizer.h"
#include "app/english/LocalEnglishTranscriber.h"
#include "platform/FakePlatform.h"
#include "platform/FakeRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const AppState::LocalEnglishState& state, std::ostream* out)
{
    *out << "state " << int(state.kind) << " \"" << state.reason.toStdString() << '"';
}

// An English engine whose answers the test scripts: the probe (half a second of silence) and
// every other utterance.
class ScriptedRecognizer : public EnglishRecognizer {
public:
    struct Script {
        std::mutex lock;
        bool probeFails = false;
        LocalError::Kind probeError = LocalError::Kind::recognitionFailed;
        // Each probe answers this late (a loaded machine, or a stuck engine).
        std::atomic<int> probeDelayMs {0};
        bool utteranceFails = false;
        // Fails only this many utterances, then answers.
        int failNextUtterances = 0;
        std::vector<RecognizedWord> words;
        std::atomic<int> probes {0};
        std::atomic<int> utterances {0};
        // Samples of each utterance, in call order.
        std::vector<size_t> utteranceLengths;

        void reset()
        {
            std::lock_guard guard(lock);
            probeFails = utteranceFails = false;
            probeError = LocalError::Kind::recognitionFailed;
            probeDelayMs = 0;
            failNextUtterances = 0;
            words.clear();
            utteranceLengths.clear();
        }
    };

    explicit ScriptedRecognizer(std::shared_ptr<Script> script)
        : m_script(std::move(script))
    {
    }

    Result<std::vector<RecognizedWord>, LocalError> recognize(const EnglishModel&, std::span<const qint16> pcm) override
    {
        const bool probe = pcm.size() == 8000 && std::all_of(pcm.begin(), pcm.end(), [](qint16 s) { return s == 0; });
        if (probe && m_script->probeDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_script->probeDelayMs.load()));
        std::lock_guard guard(m_script->lock);
        if (probe) {
            ++m_script->probes;
            if (m_script->probeFails)
                return LocalError {m_script->probeError};
            return std::vector<RecognizedWord> {};
        }
        ++m_script->utterances;
        m_script->utteranceLengths.push_back(pcm.size());
        if (m_script->failNextUtterances > 0) {
            --m_script->failNextUtterances;
            return LocalError {LocalError::Kind::recognitionFailed};
        }
        if (m_script->utteranceFails)
            return LocalError {LocalError::Kind::recognitionFailed};
        return m_script->words;
    }

private:
    std::shared_ptr<Script> m_script;
};

// A session over the fake platform, a fake microphone, a scripted English engine (or the real
// one) and the fake backend on loopback, with an English interface.
class SessionTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes `session`; call again after changing the stored settings.
    void makeSession(bool realEnglish = false, const QString& englishModelFolder = {});

    // Records `samples` as one dictation and waits until it is transcribed.
    void dictate(std::vector<float> samples, bool insert = true);
    // Waits until the status leaves transcribing (or the limit passes).
    bool waitUntilSettled(int timeoutMs = 20000);
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 20000);

    static void storeQuota(std::optional<QString> tier, std::optional<qint64> remaining, qint64 credit = 0,
        std::optional<QDateTime> at = std::nullopt);
    static void setEnglishInterface(bool english);

    FakeBackend backend;
    FakePlatform fakes;
    std::unique_ptr<Platform> platform;
    FakeRecorder* recorder = nullptr;
    std::shared_ptr<ScriptedRecognizer::Script> script = std::make_shared<ScriptedRecognizer::Script>();
    std::unique_ptr<LocalEnglishTranscriber> english;
    int relaunches = 0;
    bool observeWake = false;
    // Followed by the next session when set; not owned.
    AuthService* accountService = nullptr;
    // The next session's readiness probe limits.
    std::chrono::milliseconds englishProbeLimit = std::chrono::seconds(10);
    std::chrono::milliseconds englishStuckLimit = std::chrono::seconds(30);
    // Replaces the backend's quota probe for the next session when set.
    std::function<QCoro::Task<bool>()> probeQuota;
    std::unique_ptr<AppState> session;
};

// A voiced tone, something the cloud can be sent.
std::vector<float> toneSamples(double seconds);
