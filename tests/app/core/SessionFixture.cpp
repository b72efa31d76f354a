/*
 * Implements the SessionTest fixture. SetUp starts the fake backend, forces an English interface
 * and takes the fake platform. makeSession then builds an AppState from that platform, a fresh
 * fake recorder and history, and, unless a real English engine is asked for, a scripted English
 * transcriber. dictate runs one start and stop cycle and polls the status until transcription
 * ends. storeQuota writes quota keys straight into the shared store. makeSession must run before
 * dictate, because dictate uses the recorder pointer that makeSession sets.
 */
#include "SessionFixture.h"

#include "app/history/TranscriptionHistory.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/SharedStore.h"

#include <QTest>

#include <cmath>

void SessionTest::SetUp()
{
    ASSERT_TRUE(backend.start());
    backend.useAsBackend();
    setEnglishInterface(true);
    // fakes.platform is moved out only once, here. Every later session borrows the raw pointer,
    // while tests keep reaching the individual fakes such as windowTracker through `fakes`.
    platform = std::move(fakes.platform);
    fakes.windowTracker->frontmost = FakeWindowTracker::otherApplication(QStringLiteral("firefox"));
}

void SessionTest::TearDown()
{
    // Let fire-and-forget reports finish before the server goes.
    QTest::qWait(50);
    // The session is destroyed before `english`, because it holds a raw pointer into it, and both
    // go before the backend they may still call.
    session.reset();
    english.reset();
    backend.stop();
}

void SessionTest::makeSession(bool realEnglish, const QString& englishModelFolder)
{
    // The old session is reset before the transcriber it points into, so rebuilding never leaves a
    // session holding a dangling pointer.
    session.reset();
    english.reset();
    AppState::Collaborators c;
    c.platform = platform.get();
    auto fakeRecorder = std::make_unique<FakeRecorder>();
    // The raw pointer is kept before ownership moves into the session, so tests can load samples
    // and read counters. It is valid only while `session` lives.
    recorder = fakeRecorder.get();
    c.recorder = std::move(fakeRecorder);
    c.history = std::make_unique<TranscriptionHistory>();
    // With realEnglish set, c.englishTranscriber is left at its default and `english` stays null.
    if (!realEnglish) {
        english = std::make_unique<LocalEnglishTranscriber>(std::make_unique<ScriptedRecognizer>(script),
            englishModelFolder.isEmpty() ? EnglishModelCatalog()
                                         : EnglishModelCatalog(englishModelFolder, englishModelFolder));
        c.englishTranscriber = english.get();
    }
    // Relaunch is counted instead of performed, and always reports success.
    c.relaunch = [this] {
        ++relaunches;
        return true;
    };
    c.observeWake = observeWake;
    c.englishProbeLimit = englishProbeLimit;
    c.englishStuckLimit = englishStuckLimit;
    c.accountService = accountService;
    // The backend's quota probe is replaced only when a test set one.
    if (probeQuota)
        c.cloud.probeQuota = probeQuota;
    session = std::make_unique<AppState>(std::move(c));
}

void SessionTest::dictate(std::vector<float> samples, bool insert)
{
    recorder->samples = std::move(samples);
    session->start(insert);
    ASSERT_TRUE(session->isRecording()) << session->status().message.toStdString();
    session->stopAndTranscribe();
    ASSERT_FALSE(session->isRecording());
    ASSERT_TRUE(waitUntilSettled());
}

bool SessionTest::waitUntilSettled(int timeoutMs)
{
    return waitFor([this] { return session->status().kind != AppState::AppStatus::Kind::transcribing; }, timeoutMs);
}

bool SessionTest::waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

void SessionTest::storeQuota(
    std::optional<QString> tier, std::optional<qint64> remaining, qint64 credit, std::optional<QDateTime> at)
{
    // Written directly: the merge rules of a backend report are not what these tests are about.
    auto& store = SharedStore::store();
    const auto key = [](const auto& k) { return k.key(); };
    if (tier)
        store.setString(key(SharedStore::Key::quotaTier), *tier);
    else
        store.remove(key(SharedStore::Key::quotaTier));
    if (remaining)
        store.setInt(key(SharedStore::Key::quotaRemainingSeconds), *remaining);
    else
        store.remove(key(SharedStore::Key::quotaRemainingSeconds));
    store.setInt(key(SharedStore::Key::quotaCreditSeconds), credit);
    // With no time given, the snapshot is stamped now, so it reads as today's.
    store.setDate(key(SharedStore::Key::quotaUpdatedAt), at.value_or(QDateTime::currentDateTime()));
}

void SessionTest::setEnglishInterface(bool english)
{
    InterfaceLanguage::instance().setLanguage(english ? QStringLiteral("en") : QStringLiteral("am"));
}

std::vector<float> toneSamples(double seconds)
{
    // The rate is 16000 samples per second. For example, 1.5 seconds gives 24000 samples of a 220
    // Hz sine at amplitude 0.3, and 0 seconds gives an empty vector.
    const auto count = size_t(std::llround(seconds * 16000));
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = 0.3f * std::sin(2.0f * float(M_PI) * 220.0f * float(i) / 16000.0f);
    return samples;
}
