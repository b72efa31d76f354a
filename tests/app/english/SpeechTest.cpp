#include "EnglishTestSupport.h"
#include "RunTask.h"
#include "TestHome.h"

#include "app/english/LocalEnglishTranscriber.h"
#include "app/english/PocketSphinxRecognizer.h"
#include "kit/store/SharedStore.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>

namespace {

void expectCleanAttempt(const Attempt& attempt)
{
    EXPECT_GE(attempt.averageConfidence, 0.0);
    EXPECT_LE(attempt.averageConfidence, 1.0);
    EXPECT_EQ(attempt.tokenCount, EnglishTestSupport::words(attempt.text).size());
    EXPECT_EQ(attempt.text, attempt.text.trimmed());
    for (const char* marker : {"<", ">", "[", "]", "(", ")", "++"})
        EXPECT_FALSE(attempt.text.contains(QLatin1String(marker))) << qPrintable(attempt.text);
}

TEST(EnglishSpeech, transcribesSpokenSentences)
{
    const char* scripts[] = {
        "The quick brown fox jumps over the lazy dog",
        "Please call me tomorrow morning at the office",
        "I would like a cup of coffee with milk",
        "We need to buy bread and eggs from the store",
    };
    LocalEnglishTranscriber& transcriber = LocalEnglishTranscriber::shared();
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        const std::vector<float> speech = EnglishTestSupport::speak(QLatin1String(script));
        ASSERT_GT(speech.size(), 16000U);
        const auto result = runTask(transcriber.transcribe(speech));
        ASSERT_TRUE(result.ok()) << qPrintable(result.error().description());
        expectCleanAttempt(*result);
        const QStringList heard = EnglishTestSupport::words(result->text);
        const QStringList said = EnglishTestSupport::words(QLatin1String(script));
        qsizetype shared = 0;
        for (const QString& word : said)
            shared += heard.contains(word) ? 1 : 0;
        EXPECT_GT(shared * 2, said.size()) << "heard: " << qPrintable(result->text);
        EXPECT_GT(result->averageConfidence, 0.0);
    }
}

TEST(EnglishSpeech, quietOrOddAudioGivesAnAttemptNeverAFailure)
{
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0F, 0.1F);
    std::vector<float> hiss(32000);
    for (float& s : hiss)
        s = noise(random);
    std::vector<float> hum(16000);
    for (size_t i = 0; i < hum.size(); ++i)
        hum[i] = 0.3F * std::sin(2.0F * 3.14159265F * 50.0F * static_cast<float>(i) / 16000.0F);
    struct Case {
        const char* name;
        std::vector<float> samples;
        bool mustBeEmpty;
    };
    const std::vector<Case> cases = {
        {"half a second of silence", std::vector<float>(8000, 0.0F), true},
        {"one sample", std::vector<float>(1, 0.2F), true},
        {"ten milliseconds", std::vector<float>(160, 0.0F), true},
        {"noise", hiss, false},
        {"mains hum", hum, false},
        {"clipped far out of range", std::vector<float>(8000, 40.0F), false},
    };
    LocalEnglishTranscriber& transcriber = LocalEnglishTranscriber::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = runTask(transcriber.transcribe(c.samples));
        ASSERT_TRUE(result.ok()) << qPrintable(result.error().description());
        expectCleanAttempt(*result);
        if (c.mustBeEmpty) {
            EXPECT_EQ(result->text, QString());
            EXPECT_EQ(result->tokenCount, 0);
            EXPECT_EQ(result->averageConfidence, 0.0);
        }
    }
}

TEST(EnglishSpeech, probeSucceedsWithTheInstalledModel)
{
    // The model working is the point here, not the watchdog: loading it can pass ten seconds on a
    // loaded machine.
    EXPECT_TRUE(runTask(LocalEnglishTranscriber::shared().probeTranscribes(std::chrono::minutes(2))));
    EXPECT_EQ(SharedStore::store().stringValue(SharedStore::Key::englishLocaleCache.key()),
        std::optional<QString>(QStringLiteral("en-US")));
}

// The readiness probe checks the model without holding the decoder (about 85 MB) in this process;
// a recording that may need it loads it, and it is freed again after a while unused.
TEST(EnglishSpeech, decoderIsLoadedOnlyForUseAndFreedWhenIdle)
{
    auto recognizer = std::make_unique<PocketSphinxRecognizer>();
    const PocketSphinxRecognizer* engine = recognizer.get();
    LocalEnglishTranscriber transcriber(std::move(recognizer));
    // The idle countdown starts when the load is asked for, so it must outlast a load on a
    // loaded machine (over ten seconds seen), or the decoder is freed the moment it is ready.
    transcriber.setIdleReleaseForTesting(std::chrono::seconds(30));

    EXPECT_TRUE(runTask(transcriber.probeTranscribes(std::chrono::seconds(120))));
    EXPECT_FALSE(engine->isLoaded());

    transcriber.prepareForUse();
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine->isLoaded(); }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !engine->isLoaded(); }, 90000));

    // Freed, it loads again for the next utterance.
    const std::vector<float> speech = EnglishTestSupport::speak(QStringLiteral("please call me tomorrow morning"));
    const auto result = runTask(transcriber.transcribe(speech));
    ASSERT_TRUE(result.ok()) << qPrintable(result.error().description());
    EXPECT_TRUE(EnglishTestSupport::words(result->text).contains(QStringLiteral("tomorrow")))
        << qPrintable(result->text);
}

// A model folder of the user's own, for a locale the package does not cover.
TEST(EnglishSpeech, usesTheUsersModelFolderForTheirLocale)
{
    EnglishTestSupport::linkSystemModel(QStringLiteral("en-GB"));
    SharedStore::store().setString(SharedStore::Key::englishLocaleCache.key(), QStringLiteral("en-GB"));
    LocalEnglishTranscriber& transcriber = LocalEnglishTranscriber::shared();
    const auto result
        = runTask(transcriber.transcribe(EnglishTestSupport::speak(QStringLiteral("Please call me tomorrow morning"))));
    ASSERT_TRUE(result.ok()) << qPrintable(result->text);
    EXPECT_TRUE(EnglishTestSupport::words(result->text).contains(QStringLiteral("tomorrow")))
        << qPrintable(result->text);
    // The model folder is gone: a typed error, and the packaged model serves again once the
    // locale is resolved afresh.
    QDir(SharedStore::sharedFolder() + QStringLiteral("/models")).removeRecursively();
    const auto gone = runTask(transcriber.transcribe(std::vector<float>(8000, 0.0F)));
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error().kind, LocalError::Kind::unsupportedLocale);
    EXPECT_EQ(
        transcriber.resolveLocale(QLocale(QStringLiteral("en_GB"))), std::optional<QString>(QStringLiteral("en-US")));
    EXPECT_TRUE(runTask(transcriber.transcribe(std::vector<float>(8000, 0.0F))).ok());
}

} // namespace
