/*
 * Tests how long a recording may run: the pure decide rule, CeilingTimer firing only for its
 * newest arm, and a session arming the ceiling when it starts, stopping at it, and clearing its
 * reason on the next start. The session tests use the SessionTest fixture's fake recorder, backend
 * and stored quota, so the balance and recording length are set by each case.
 */
#include "SessionFixture.h"

#include "app/core/CeilingTimer.h"
#include "app/core/RecordingCeiling.h"
#include "kit/store/SharedStore.h"

#include <QTest>

using Reason = RecordingCeiling::Reason;
using Allowance = RecordingCeiling::Allowance;

TEST(RecordingCeiling, Decide)
{
    struct Case {
        const char* name;
        bool usesCloud;
        std::optional<qint64> available;
        bool englishFirst;
        std::optional<Allowance> expect;
    };
    // The expected values follow one pattern. Without the cloud, with an unknown balance, or with
    // English-first, the result is maxLength 900. Otherwise a balance of 1 or less is refused, and
    // larger balances allow available − 1 capped at 900. For example, 900 gives dailyBalance 899,
    // and 901 hits the cap, so it reports maxLength.
    const std::vector<Case> cases {
        {"englishOnlyIgnoresBalance", false, 0, false, Allowance {Reason::maxLength, 900}},
        {"unknownBalance", true, std::nullopt, false, Allowance {Reason::maxLength, 900}},
        {"zeroRefused", true, 0, false, std::nullopt},
        {"oneRefused", true, 1, false, std::nullopt},
        {"negativeRefused", true, -30, false, std::nullopt},
        {"zeroWithEnglishFirst", true, 0, true, Allowance {Reason::maxLength, 900}},
        {"twoLeavesOne", true, 2, false, Allowance {Reason::dailyBalance, 1}},
        {"sixtyOne", true, 61, false, Allowance {Reason::dailyBalance, 60}},
        {"nineHundred", true, 900, false, Allowance {Reason::dailyBalance, 899}},
        {"nineHundredOne", true, 901, false, Allowance {Reason::maxLength, 900}},
        {"plenty", true, 50'000, true, Allowance {Reason::maxLength, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordingCeiling::decide(c.usesCloud, c.available, c.englishFirst), c.expect);
    }
}

// A ceiling armed again (a new recording) or cancelled (the user stopped) must never stop the
// recording that follows: only the newest armed ceiling fires, once.
TEST(CeilingTimer, OnlyTheNewestArmedCeilingFires)
{
    CeilingTimer timer;
    std::vector<Reason> reached;
    QObject::connect(&timer, &CeilingTimer::reached, [&](Reason reason) { reached.push_back(reason); });

    // The second arm replaces the first. Only dailyBalance may fire, even though the 0.05 ceiling
    // would have run out first.
    timer.arm({Reason::maxLength, 0.05});
    timer.arm({Reason::dailyBalance, 0.2});
    EXPECT_EQ(timer.armed(), (Allowance {Reason::dailyBalance, 0.2}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reached.empty(); }, 5000));
    EXPECT_EQ(reached, std::vector<Reason> {Reason::dailyBalance});
    EXPECT_FALSE(timer.armed());

    timer.arm({Reason::maxLength, 0.05});
    timer.cancel();
    EXPECT_FALSE(timer.armed());
    // Waiting 300 ms, well past the cancelled 0.05, shows that nothing else fires.
    QTest::qWait(300);
    EXPECT_EQ(reached, std::vector<Reason> {Reason::dailyBalance});
}

TEST_F(SessionTest, StartArmsTheCeilingForTheLanguageAndBalance)
{
    struct Case {
        const char* name;
        AppState::DictationLanguage language;
        std::optional<qint64> remaining;
        qint64 credit;
        std::optional<Allowance> expect;
    };
    const std::vector<Case> cases {
        {"englishOnly", AppState::DictationLanguage::english, 0, 0, Allowance {Reason::maxLength, 900}},
        {"sixtyOneLeft", AppState::DictationLanguage::amharic, 61, 0, Allowance {Reason::dailyBalance, 60}},
        {"creditCounts", AppState::DictationLanguage::amharic, 0, 61, Allowance {Reason::dailyBalance, 60}},
        {"nineHundredOne", AppState::DictationLanguage::amharicEnglish, 901, 0, Allowance {Reason::maxLength, 900}},
        {"noSnapshot", AppState::DictationLanguage::amharic, std::nullopt, 0, Allowance {Reason::maxLength, 900}},
        {"nothingLeft", AppState::DictationLanguage::amharic, 1, 0, std::nullopt},
    };
    // Nothing prepares the model here, so English-first is not possible.
    script->probeFails = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeQuota(QStringLiteral("account"), c.remaining, c.credit);
        makeSession();
        SharedStore::setValue(SharedStore::Key::languageMode, c.language);
        session->start(true);
        // A refused start (nothing left) must not record at all.
        EXPECT_EQ(session->isRecording(), c.expect.has_value());
        EXPECT_EQ(session->armedCeiling(), c.expect);
        session->discard();
        EXPECT_FALSE(session->armedCeiling());
    }
}

TEST_F(SessionTest, CeilingStopsTheRecordingWithItsReason)
{
    // A balance of 3 allows 2, and the fake recorder is given two seconds of tone to match.
    storeQuota(QStringLiteral("account"), 3);
    backend.setReply(FakeBackend::Call::transcribe, FakeBackend::Reply::text(QStringLiteral("until the end")));
    makeSession();
    SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::amharic);
    recorder->samples = toneSamples(2);
    session->start(true);
    ASSERT_EQ(session->armedCeiling(), (Allowance {Reason::dailyBalance, 2}));

    // The recording has to stop by itself, with no stop call from the test.
    ASSERT_TRUE(waitFor([&] { return !session->isRecording(); }, 10000));
    EXPECT_EQ(session->stoppedAtCeiling(), Reason::dailyBalance);
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(session->lastTranscript(), QStringLiteral("until the end"));

    // The next start clears the reason.
    storeQuota(std::nullopt, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return session->lastDelivery() != AppState::Delivery::none; }));
    session->start(true);
    EXPECT_FALSE(session->stoppedAtCeiling());
    session->discard();
}

TEST_F(SessionTest, UserStopBeforeTheCeilingLeavesNoReason)
{
    storeQuota(QStringLiteral("account"), 3);
    makeSession();
    SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::amharic);
    recorder->samples = toneSamples(1);
    session->start(true);
    // The user stops after 1 s, before the 2 s ceiling is reached.
    QTest::qWait(1000);
    session->stopAndTranscribe();
    ASSERT_TRUE(waitUntilSettled());
    // Past the moment the timer would have fired, and a new recording running by then.
    ASSERT_TRUE(waitFor([&] { return session->lastDelivery() != AppState::Delivery::none; }));
    storeQuota(std::nullopt, std::nullopt);
    session->start(true);
    // After the restart, 1.5 s more brings the total past the moment the old 2 s ceiling would
    // have fired. The new recording must still be running, after two starts and a single
    // transcription.
    QTest::qWait(1500);
    EXPECT_TRUE(session->isRecording());
    EXPECT_FALSE(session->stoppedAtCeiling());
    EXPECT_EQ(recorder->startCount, 2);
    EXPECT_EQ(backend.requests(FakeBackend::Call::transcribe).size(), 1u);
    session->discard();
}
