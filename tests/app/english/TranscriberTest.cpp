/*
 * Tests LocalEnglishTranscriber against a scripted recogniser. Empty input skips everything, and
 * utterances run one at a time off the main thread in call order. The probe settles within its
 * watchdog, a missing model fails before recognition, and damaged PocketSphinx files become typed
 * errors. ScriptedRecognizer records calls, overlap and threads through atomics and a mutex.
 * seamed returns a raw pointer to it alongside the transcriber that owns it, so the pointer is
 * valid only while that transcriber lives.
 */
#include "EnglishTestSupport.h"
#include "RunTask.h"
#include "TestHome.h"

#include "app/english/LocalEnglishTranscriber.h"
#include "app/english/PocketSphinxRecognizer.h"
#include "kit/store/SharedStore.h"

#include <QCoroTask>
#include <QFile>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

// A recogniser seam that answers with one word naming the sample count, or fails, or hangs.
class ScriptedRecognizer : public EnglishRecognizer {
public:
    // answer returns a word n followed by the sample count, such as n100; fail returns
    // recognitionFailed; hang blocks on release until the test frees it.
    enum class Mode { answer, fail, hang };
    explicit ScriptedRecognizer(Mode mode = Mode::answer, std::chrono::milliseconds work = {})
        : m_mode(mode)
        , m_work(work)
    {
    }

    Result<std::vector<RecognizedWord>, LocalError> recognize(const EnglishModel&, std::span<const qint16> pcm) override
    {
        calls.fetch_add(1);
        // The compare-exchange loop raises maxInFlight to the highest overlap seen, retrying when
        // another thread changed it first, so any value above 1 shows that two recognitions
        // overlapped.
        const int running = inFlight.fetch_add(1) + 1;
        int seen = maxInFlight.load();
        while (running > seen && !maxInFlight.compare_exchange_weak(seen, running)) { }
        {
            std::lock_guard guard(mutex);
            // Calls may come from different worker threads, so the list is only touched under the
            // mutex.
            threads.push_back(QThread::currentThread());
        }
        if (m_work.count() > 0)
            std::this_thread::sleep_for(m_work); // a worker thread standing in for decoding time
        if (m_mode == Mode::hang)
            release.acquire();
        inFlight.fetch_sub(1);
        if (m_mode == Mode::fail)
            return LocalError {LocalError::Kind::recognitionFailed};
        // Attempt::fromWords drops the sentence markers, leaving one token with confidence 0.75.
        return std::vector<RecognizedWord> {
            {QStringLiteral("<s>"), 1}, {QStringLiteral("n%1").arg(pcm.size()), 0.75}, {QStringLiteral("</s>"), 1}};
    }

    std::atomic<int> calls {0};
    std::atomic<int> inFlight {0};
    std::atomic<int> maxInFlight {0};
    std::mutex mutex;
    std::vector<QThread*> threads;
    // Each hanging call takes one permit, so the test must release as many as calls it leaves
    // blocked.
    QSemaphore release;

private:
    Mode m_mode;
    std::chrono::milliseconds m_work;
};

struct Seamed {
    ScriptedRecognizer* recognizer;
    std::unique_ptr<LocalEnglishTranscriber> transcriber;
};

Seamed seamed(ScriptedRecognizer::Mode mode = ScriptedRecognizer::Mode::answer, std::chrono::milliseconds work = {})
{
    auto recognizer = std::make_unique<ScriptedRecognizer>(mode, work);
    ScriptedRecognizer* raw = recognizer.get();
    return {raw, std::make_unique<LocalEnglishTranscriber>(std::move(recognizer))};
}

std::optional<QString> cache()
{
    return SharedStore::store().stringValue(SharedStore::Key::englishLocaleCache.key());
}

TEST(EnglishTranscriber, emptySamplesNeedNeitherLocaleNorRecognizer)
{
    auto [recognizer, transcriber] = seamed();
    const auto result = runTask(transcriber->transcribe({}));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->text, QString());
    EXPECT_EQ(result->averageConfidence, 0);
    EXPECT_EQ(result->tokenCount, 0);
    EXPECT_EQ(recognizer->calls.load(), 0);
    // No locale was needed, so nothing was written to the cache.
    EXPECT_FALSE(cache().has_value());
}

TEST(EnglishTranscriber, runsOffTheMainThreadOneUtteranceAtATimeInCallOrder)
{
    auto [recognizer, transcriber] = seamed(ScriptedRecognizer::Mode::answer, std::chrono::milliseconds(40));
    const std::vector<float> a(100), b(200), c(300);
    // All three tasks start before any is awaited, so they are queued together. Each call sleeps
    // 40 ms, making an overlap likely if the transcriber allowed one; the results must still come
    // back as n100, n200, n300.
    auto all = [](LocalEnglishTranscriber& t, const std::vector<float>& a, const std::vector<float>& b,
                   const std::vector<float>& c) -> QCoro::Task<QStringList> {
        auto first = t.transcribe(a);
        auto second = t.transcribe(b);
        auto third = t.transcribe(c);
        QStringList texts;
        for (auto* task : {&first, &second, &third}) {
            const auto result = co_await std::move(*task);
            texts << (result.ok() ? result->text : QStringLiteral("error"));
        }
        co_return texts;
    };
    EXPECT_EQ(runTask(all(*transcriber, a, b, c)), QStringList({"n100", "n200", "n300"}));
    EXPECT_EQ(recognizer->maxInFlight.load(), 1);
    ASSERT_EQ(recognizer->threads.size(), 3U);
    // Every recognition ran on a thread other than the test's.
    for (QThread* thread : recognizer->threads)
        EXPECT_NE(thread, QThread::currentThread());
    const auto result = runTask(transcriber->transcribe(a));
    ASSERT_TRUE(result.ok());
    EXPECT_DOUBLE_EQ(result->averageConfidence, 0.75);
    EXPECT_EQ(result->tokenCount, 1);
}

TEST(EnglishTranscriber, probeAnswersOnceWithinItsLimit)
{
    struct Case {
        const char* name;
        ScriptedRecognizer::Mode mode;
        bool expected;
    };
    for (const Case& c : {Case {"answers at once", ScriptedRecognizer::Mode::answer, true},
             Case {"fails", ScriptedRecognizer::Mode::fail, false},
             Case {"never answers", ScriptedRecognizer::Mode::hang, false}}) {
        SCOPED_TRACE(c.name);
        auto [recognizer, transcriber] = seamed(c.mode);
        // Each mode reaches the recogniser exactly once; a hanging one leaves the 300 ms watchdog
        // to answer false.
        EXPECT_EQ(runTask(transcriber->probeTranscribes(std::chrono::milliseconds(300))), c.expected);
        EXPECT_EQ(recognizer->calls.load(), 1);
        // The hung engine answers late; the settled probe must ignore it, and a new probe must
        // queue behind it and still settle through its own watchdog.
        if (c.mode == ScriptedRecognizer::Mode::hang) {
            EXPECT_FALSE(runTask(transcriber->probeTranscribes(std::chrono::milliseconds(100))));
            // Two permits free the hung call and the probe call queued behind it, so the worker is
            // not left blocked.
            recognizer->release.release(2);
        }
    }
}

TEST(EnglishTranscriber, missingModelFailsWithoutTheRecognizer)
{
    auto recognizer = std::make_unique<ScriptedRecognizer>();
    ScriptedRecognizer* raw = recognizer.get();
    // The catalog points at a package that does not exist, so transcribing and probing must fail
    // before the recogniser is called.
    LocalEnglishTranscriber transcriber(
        std::move(recognizer), EnglishModelCatalog(TestHome::path() + QStringLiteral("/no-such-package")));
    const std::vector<float> speech(16000, 0.1F);
    const auto result = runTask(transcriber.transcribe(speech));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, LocalError::Kind::unsupportedLocale);
    EXPECT_FALSE(runTask(transcriber.probeTranscribes()));
    EXPECT_EQ(raw->calls.load(), 0);
}

// PocketSphinx ends the process on some damaged files; the transcriber must answer with an error
// and keep this process alive.
TEST(EnglishTranscriber, damagedModelIsATypedErrorNotAnExit)
{
    struct Case {
        const char* file;
        QByteArray content;
    };
    // Deterministic filler bytes, the same on every run, are written over one model file per case;
    // transition_matrices gets only the first 300.
    QByteArray garbage(5000, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919 + 13) % 251);
    for (const Case& c : {Case {"acoustic/mdef", garbage}, Case {"acoustic/sendump", garbage},
             Case {"acoustic/transition_matrices", garbage.left(300)}, Case {"english.lm.bin", garbage}}) {
        SCOPED_TRACE(c.file);
        TestHome::isolate();
        const QString folder = EnglishTestSupport::linkSystemModel(QStringLiteral("en-GB"));
        QFile::remove(folder + QLatin1Char('/') + QLatin1String(c.file));
        QFile damaged(folder + QLatin1Char('/') + QLatin1String(c.file));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(c.content);
        damaged.close();
        // Caching en-GB makes the transcriber use the damaged user folder rather than the package.
        SharedStore::store().setString(SharedStore::Key::englishLocaleCache.key(), QStringLiteral("en-GB"));

        LocalEnglishTranscriber transcriber(std::make_unique<PocketSphinxRecognizer>());
        const std::vector<float> tone(16000, 0.05F);
        const auto result = runTask(transcriber.transcribe(tone));
        ASSERT_FALSE(result.ok());
        // The damage must surface as modelUnusable, and the probe must report false as well.
        EXPECT_EQ(result.error().kind, LocalError::Kind::modelUnusable);
        EXPECT_FALSE(runTask(transcriber.probeTranscribes()));
        // Nothing of this process ran in the checking process's exit: the files stay.
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/english.dict")));
        // An unusable model does not clear the cached locale.
        EXPECT_EQ(SharedStore::store().stringValue(SharedStore::Key::englishLocaleCache.key()),
            std::optional<QString>(QStringLiteral("en-GB")));
    }
}

} // namespace
