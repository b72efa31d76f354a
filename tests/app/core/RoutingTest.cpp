/*
 * Tests how a dictation is routed between the on-device English recognizer and the cloud: which
 * lane English-first keeps, how English-only fails, when a stuck speech service makes the app
 * relaunch itself, and how readiness is prepared, shared and refreshed after sleep. Each test
 * arranges the scripted recognizer (`script`) under its lock and the fake backend's replies, then
 * builds a session and dictates. Backend request counts taken before and after show whether the
 * cloud was called. Table-driven tests give each case a fresh session or clear the history, so
 * every case checks exactly one transcription.
 */
#include "SessionFixture.h"

#include "EnglishTestSupport.h"
#include "TestHome.h"
#include "app/core/EnglishFirst.h"
#include "app/core/LocalEnglishReadiness.h"
#include "app/english/ModelInstallError.h"
#include "app/history/TranscriptionHistory.h"
#include "kit/store/SharedStore.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QProcess>
#include <QTest>

using Kind = AppState::AppStatus::Kind;
using Call = FakeBackend::Call;
using Reply = FakeBackend::Reply;
using EnglishState = AppState::LocalEnglishState;

namespace {

// Builds `count` recognized words that all share one confidence, cycling through six words; for
// example, words(3, 0.8) gives "please", "send", "the", which joins into the "please send the" the
// first test expects from the local lane.
std::vector<RecognizedWord> words(int count, double confidence)
{
    static const char* spoken[] = {"please", "send", "the", "report", "today", "now"};
    std::vector<RecognizedWord> out;
    for (int i = 0; i < count; ++i)
        out.push_back({QString::fromLatin1(spoken[i % 6]), confidence});
    return out;
}

// The status an English-only dictation ends with when the engine fails on every attempt, including
// the retry.
const QString notReadyText = QStringLiteral("\"English only\" runs entirely on this computer, and the model isn't "
                                            "ready yet. Download it in Settings, or switch to \"Amharic + English\".");

} // namespace

class Routing : public SessionTest {
protected:
    // A session whose on-device model has been prepared.
    void makeReadySession(AppState::DictationLanguage language)
    {
        makeSession();
        SharedStore::setValue(SharedStore::Key::languageMode, language);
        ASSERT_TRUE(runTask(session->englishReadiness().ensure()));
        ASSERT_EQ(session->englishReadiness().state(), EnglishState::ready());
    }
};

TEST_F(Routing, EnglishFirstKeepsOnlyAConfidentAttempt)
{
    struct Case {
        const char* name;
        int tokens;
        double confidence;
        bool engineFails;
        std::optional<TranscriptionEntry::Lane> lane;
    };
    // The cases pin the bar from both sides: two tokens are too few even at 0.95, three at exactly
    // 0.8 pass, five at 0.79 do not, and an engine failure falls back to the cloud without an
    // error.
    const std::vector<Case> cases {
        {"twoTokensGoToTheCloud", 2, 0.95, false, TranscriptionEntry::Lane::cloud},
        {"threeAtExactlyTheBarStayLocal", 3, 0.8, false, TranscriptionEntry::Lane::localEnglish},
        {"justBelowTheBar", 5, 0.79, false, TranscriptionEntry::Lane::cloud},
        {"engineFailureFallsBackSilently", 4, 0.99, true, TranscriptionEntry::Lane::cloud},
    };
    backend.setReply(Call::transcribe, Reply::text(QStringLiteral("ከደመና")));
    double seconds = 1.5;
    for (const Case& c : cases) {
        // A new length each time, so the cloud's chunk cache never answers for the backend.
        seconds += 0.25;
        SCOPED_TRACE(c.name);
        {
            // The recognizer reads the script, so the script is changed only under its lock.
            std::lock_guard guard(script->lock);
            script->words = words(c.tokens, c.confidence);
            script->utteranceFails = c.engineFails;
        }
        // The backend keeps requests from earlier cases, so each case is judged by the difference
        // from these counts.
        const size_t transcribesBefore = backend.requests(Call::transcribe).size();
        const size_t correctionsBefore = backend.requests(Call::correct).size();
        makeReadySession(AppState::DictationLanguage::amharicEnglish);

        dictate(toneSamples(seconds));

        EXPECT_EQ(session->status().kind, Kind::idle) << session->status().message.toStdString();
        ASSERT_EQ(session->transcriptions().size(), 1);
        EXPECT_EQ(session->transcriptions().first().lane, c.lane);
        const bool local = c.lane == TranscriptionEntry::Lane::localEnglish;
        // A kept local attempt makes no transcribe request; a refused one makes exactly one.
        EXPECT_EQ(backend.requests(Call::transcribe).size() - transcribesBefore, local ? 0u : 1u);
        if (local) {
            EXPECT_EQ(session->lastTranscript(), QStringLiteral("please send the"));
            // The local lane also skips the cloud correction step.
            EXPECT_EQ(backend.requests(Call::correct).size(), correctionsBefore);
        } else {
            EXPECT_EQ(session->lastTranscript(), QStringLiteral("ከደመና"));
        }
        // Clearing history keeps the next case's size check at one entry.
        session->history().clearAll();
    }
}

// An Amharic dictation pays for decoding the opening seconds only, however long it is.
TEST_F(Routing, EnglishFirstDecodesTheWholeRecordingOnlyAfterEnglishOpening)
{
    struct Case {
        const char* name;
        double seconds;
        double confidence;
        std::vector<size_t> decoded;
        TranscriptionEntry::Lane lane;
    };
    // Expected decode lengths are in samples at 16000 per second.
    const auto opening = size_t(EnglishFirst::openingSeconds * 16000);
    // Long Amharic decodes only the opening window; long English decodes the opening and then all
    // 60 × 16000 = 960000 samples. A 2.5-second recording is decoded once, at its full 40000
    // samples.
    const std::vector<Case> cases {
        {"longAmharic", 60, 0.3, {opening}, TranscriptionEntry::Lane::cloud},
        {"longEnglish", 60, 0.95, {opening, 60 * 16000}, TranscriptionEntry::Lane::localEnglish},
        {"shortAmharic", 2, 0.3, {2 * 16000}, TranscriptionEntry::Lane::cloud},
        {"shortEnglish", 2.5, 0.95, {40000}, TranscriptionEntry::Lane::localEnglish},
    };
    backend.setReply(Call::transcribe, Reply::text(QStringLiteral("ከደመና")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeReadySession(AppState::DictationLanguage::amharicEnglish);
        {
            std::lock_guard guard(script->lock);
            script->words = words(5, c.confidence);
            // Only this case's decodes are compared, so lengths recorded by earlier cases are
            // dropped.
            script->utteranceLengths.clear();
        }

        dictate(toneSamples(c.seconds));

        ASSERT_EQ(session->transcriptions().size(), 1);
        EXPECT_EQ(session->transcriptions().first().lane, c.lane);
        // The lock is held while reading lengths that the recognizer writes.
        std::lock_guard guard(script->lock);
        EXPECT_EQ(script->utteranceLengths, c.decoded);
        session->history().clearAll();
    }
}

TEST_F(Routing, EnglishOnlyFailures)
{
    struct Case {
        const char* name;
        std::function<void(ScriptedRecognizer::Script&)> arrange;
        bool modelMissing;
        QString message;
        EnglishState state;
    };
    // The reason expected when the model is present but its probe fails.
    const QString failedReason
        = QStringLiteral("The model installed but didn't become ready. Quit and reopen Meravox.");
    const QString notInstalled = ModelInstallError {}.description();
    // The first two cases both fail the probe and differ only in whether the models folder exists,
    // which changes the reason shown. When nothing is heard, or when the engine fails, readiness
    // stays ready: the model itself is fine.
    const std::vector<Case> cases {
        {"modelNotInstalled", [](ScriptedRecognizer::Script& s) { s.probeFails = true; }, true,
            QStringLiteral("The on-device English model isn't ready (%1). Retry it in Settings, or switch to "
                           "\"Amharic + English\".")
                .arg(notInstalled),
            EnglishState::failed(notInstalled)},
        {"probeFails", [](ScriptedRecognizer::Script& s) { s.probeFails = true; }, false,
            QStringLiteral("The on-device English model isn't ready (%1). Retry it in Settings, or switch to "
                           "\"Amharic + English\".")
                .arg(failedReason),
            EnglishState::failed(failedReason)},
        {"nothingHeard", [](ScriptedRecognizer::Script& s) { s.words.clear(); }, false,
            QStringLiteral("Couldn't hear any speech."), EnglishState::ready()},
        {"engineFailsTwice", [](ScriptedRecognizer::Script& s) { s.utteranceFails = true; }, false, notReadyText,
            EnglishState::ready()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the script so the previous case's arrangement does not carry over.
        script->reset();
        c.arrange(*script);
        const size_t reportsBefore = backend.requests(Call::performanceEvent).size();
        makeSession(false, c.modelMissing ? TestHome::path() + QStringLiteral("/no-models") : QString());
        // The session dictated with is the one built after the raw "en" language value is stored.
        SharedStore::store().setString(SharedStore::Key::languageMode.key(), QStringLiteral("en"));
        makeSession(false, c.modelMissing ? TestHome::path() + QStringLiteral("/no-models") : QString());

        dictate(toneSamples(1));

        EXPECT_FALSE(session->isRecording());
        EXPECT_EQ(session->status().kind, Kind::error);
        EXPECT_EQ(session->status().message, c.message);
        EXPECT_EQ(session->englishReadiness().state(), c.state);
        EXPECT_TRUE(session->transcriptions().isEmpty());
        // English-only never falls back to the cloud.
        EXPECT_TRUE(backend.requests(Call::transcribe).empty());
        // The performance report arrives asynchronously, so the test waits for the count to grow
        // past this case's starting count instead of reading it at once.
        ASSERT_TRUE(waitFor([&] { return backend.requests(Call::performanceEvent).size() > reportsBefore; }));
        const QJsonObject report = *backend.requests(Call::performanceEvent).back().json;
        EXPECT_EQ(report.value(QStringLiteral("mode")).toString(), QStringLiteral("on_device"));
        EXPECT_EQ(report.value(QStringLiteral("outcome")).toString(), QStringLiteral("error"));
        // None of these failures may trigger a self-heal relaunch.
        EXPECT_EQ(relaunches, 0);
    }
}

TEST_F(Routing, SelfHealRelaunchOnlyWhereTheModelWorkedAndNotTooOften)
{
    using Error = LocalError::Kind;
    struct Case {
        const char* name;
        bool wasReady;
        double minutesSinceLastHeal; // negative: never healed
        bool recording;
        Error probeError;
        int probeDelayMs; // against limits of 200 ms and then 1.5 s
        int expectRelaunches;
        bool expectReady = false;
    };
    // A relaunch needs a model that worked before, no heal in the last 20 minutes (40 minutes is
    // enough), no recording in progress, and a recognition failure rather than a missing or
    // unusable model. A probe 400 ms late passes the 200 ms limit but not the 1.5 s one, so it
    // becomes ready; at 2500 ms it counts as stuck.
    const std::vector<Case> cases {
        {"neverReady", false, -1, false, Error::recognitionFailed, 0, 0},
        {"workedBefore", true, -1, false, Error::recognitionFailed, 0, 1},
        {"twentyMinutesAfterTheLast", true, 20, false, Error::recognitionFailed, 0, 0},
        {"fortyMinutesAfterTheLast", true, 40, false, Error::recognitionFailed, 0, 1},
        {"whileRecording", true, -1, true, Error::recognitionFailed, 0, 0},
        // A new process finds a damaged or removed model just the same.
        {"modelUnusable", true, -1, false, Error::modelUnusable, 0, 0},
        {"modelGone", true, -1, false, Error::unsupportedLocale, 0, 0},
        // Late under load, then answering: ready, no restart.
        {"slowUnderLoad", true, -1, false, Error::recognitionFailed, 400, 0, true},
        {"stuck", true, -1, false, Error::recognitionFailed, 2500, 1},
    };
    // Short limits keep the slow and stuck cases to a few seconds.
    englishProbeLimit = std::chrono::milliseconds(200);
    englishStuckLimit = std::chrono::milliseconds(1500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        relaunches = 0;
        script->reset();
        // A late probe answers; only an immediate one carries the error.
        script->probeFails = c.probeDelayMs == 0;
        script->probeError = c.probeError;
        script->probeDelayMs = c.probeDelayMs;
        auto& store = SharedStore::store();
        store.setBool(SharedStore::Key::englishWasReady.key(), c.wasReady);
        // A negative value removes the stored time to mean "never healed"; otherwise the stored
        // time is now minus minutes × 60, for example 1200 seconds ago for 20 minutes.
        if (c.minutesSinceLastHeal < 0)
            store.remove(SharedStore::Key::englishSelfHealAt.key());
        else
            store.setDouble(SharedStore::Key::englishSelfHealAt.key(),
                double(QDateTime::currentSecsSinceEpoch()) - c.minutesSinceLastHeal * 60);
        store.setString(SharedStore::Key::languageMode.key(), QStringLiteral("am"));
        makeSession();
        // A recording in progress is started before readiness is checked, so the check sees it.
        if (c.recording) {
            session->start(true);
            ASSERT_TRUE(session->isRecording());
        }

        EXPECT_EQ(runTask(session->englishReadiness().ensure()), c.expectReady);

        EXPECT_EQ(relaunches, c.expectRelaunches);
        EXPECT_EQ(session->englishReadiness().state().kind,
            c.expectReady ? EnglishState::Kind::ready : EnglishState::Kind::failed);
        // A relaunch shows its own reason and stamps the heal time as now, within 5 seconds.
        if (c.expectRelaunches > 0) {
            EXPECT_EQ(session->englishReadiness().state().reason,
                QStringLiteral("The system speech service got stuck. Meravox is restarting itself to fix it…"));
            EXPECT_NEAR(*store.doubleValue(SharedStore::Key::englishSelfHealAt.key()),
                double(QDateTime::currentSecsSinceEpoch()), 5);
        }
        // Discarding ends any recording the case started.
        session->discard();
    }
}

// The pill reads the delivery at the moment the status turns idle: each lane has it set by then.
TEST_F(Routing, DeliveryIsKnownWhenTheStatusTurnsIdle)
{
    struct Case {
        const char* name;
        AppState::DictationLanguage language;
        bool insert;
        AppState::Delivery delivery;
        TranscriptionEntry::Lane lane;
    };
    using Language = AppState::DictationLanguage;
    const std::vector<Case> cases {
        {"cloudPaste", Language::amharic, true, AppState::Delivery::pasted, TranscriptionEntry::Lane::cloud},
        {"cloudWindow", Language::amharic, false, AppState::Delivery::shownInWindow, TranscriptionEntry::Lane::cloud},
        {"englishFirstPaste", Language::amharicEnglish, true, AppState::Delivery::pasted,
            TranscriptionEntry::Lane::localEnglish},
        {"englishOnlyPaste", Language::english, true, AppState::Delivery::pasted,
            TranscriptionEntry::Lane::localEnglish},
    };
    backend.setReply(Call::transcribe, Reply::text(QStringLiteral("ከደመና")));
    {
        std::lock_guard guard(script->lock);
        script->words = words(4, 0.95);
    }
    double seconds = 1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As in the first test, each case uses a new length so the cloud's chunk cache cannot
        // answer.
        seconds += 0.25;
        makeReadySession(c.language);
        // Records the delivery each time the status turns idle; exactly one entry is expected, so
        // idle is reached once, with the delivery already set.
        QList<AppState::Delivery> atIdle;
        // With the session as the context object, the connection goes away when that session
        // object is destroyed.
        QObject::connect(session.get(), &AppState::statusChanged, session.get(), [&] {
            if (session->status().kind == Kind::idle)
                atIdle.append(session->lastDelivery());
        });

        dictate(toneSamples(seconds), c.insert);

        EXPECT_EQ(atIdle, QList<AppState::Delivery> {c.delivery});
        ASSERT_EQ(session->transcriptions().size(), 1);
        EXPECT_EQ(session->transcriptions().first().lane, c.lane);
        session->history().clearAll();
    }
}

TEST_F(Routing, PreparationsAreSharedAndStartedByALanguageChange)
{
    makeSession();
    ASSERT_EQ(session->englishReadiness().state(), EnglishState::unknown());

    // Choosing English starts preparation at once, before any dictation.
    SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::english);
    EXPECT_EQ(session->englishReadiness().state(), EnglishState::preparing());
    // Going back to Amharic does not stop it, and later callers join it instead of probing again.
    SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::amharic);
    EXPECT_EQ(session->englishReadiness().state(), EnglishState::preparing());
    EXPECT_TRUE(runTask(session->englishReadiness().ensure()));
    EXPECT_EQ(session->englishReadiness().state(), EnglishState::ready());
    // Gives a second probe time to show up, if one had been started, before the count is checked.
    QTest::qWait(200);
    EXPECT_EQ(script->probes, 1);
    // A successful preparation stores the flag that the self-heal cases set by hand.
    EXPECT_TRUE(SharedStore::store().boolValue(SharedStore::Key::englishWasReady.key()).value_or(false));
}

TEST_F(Routing, SpokenEnglishIsTranscribedOnThisComputer)
{
    SharedStore::store().setString(SharedStore::Key::languageMode.key(), QStringLiteral("en"));
    makeSession(true);
    // Real synthesized speech goes through the real recognizer, so the transcript is checked for
    // one word rather than matched exactly.
    const std::vector<float> speech = EnglishTestSupport::speak(QStringLiteral("please call me tomorrow morning"));
    ASSERT_FALSE(speech.empty());

    dictate(speech, false);

    EXPECT_EQ(session->status().kind, Kind::idle) << session->status().message.toStdString();
    ASSERT_EQ(session->transcriptions().size(), 1);
    EXPECT_EQ(session->transcriptions().first().lane, TranscriptionEntry::Lane::localEnglish);
    EXPECT_TRUE(EnglishTestSupport::words(session->lastTranscript()).contains(QStringLiteral("tomorrow")))
        << session->lastTranscript().toStdString();
    // Dictating without insertion shows the text in the window instead of pasting it.
    EXPECT_EQ(session->lastDelivery(), AppState::Delivery::shownInWindow);
    EXPECT_TRUE(backend.requests(Call::transcribe).empty());
    EXPECT_TRUE(backend.requests(Call::correct).empty());
}

TEST_F(Routing, WakingFromSleepRefreshesTheModel)
{
    // A private bus stands in for the system bus, with a stand-in for logind on it.
    QProcess daemon;
    // With --print-address the daemon writes its bus address as the first line it outputs, which
    // is read next.
    daemon.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    ASSERT_TRUE(daemon.waitForReadyRead(10000)) << daemon.errorString().toStdString();
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    // Pointing the system-bus address at the private daemon makes the session's sleep watch
    // connect there.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
    {
        QDBusConnection logind = QDBusConnection::connectToBus(address, QStringLiteral("fake-logind"));
        ASSERT_TRUE(logind.isConnected());
        // Owning the logind name on that bus lets the signals below appear to come from logind.
        ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
        SharedStore::store().setString(SharedStore::Key::languageMode.key(), QStringLiteral("en"));
        // Wake observation is switched on before the session is built, so the new session picks it
        // up.
        observeWake = true;
        makeSession();
        const auto prepareForSleep = [&](bool sleeping) {
            QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
            signal << sleeping;
            ASSERT_TRUE(logind.send(signal));
        };

        // Going to sleep must neither probe nor change readiness.
        prepareForSleep(true);
        QTest::qWait(300);
        EXPECT_EQ(session->englishReadiness().state(), EnglishState::unknown());
        EXPECT_EQ(script->probes, 0);

        // On waking, the model is probed once and becomes ready; the wait allows up to 10 seconds.
        prepareForSleep(false);
        EXPECT_TRUE(waitFor([&] { return session->englishReadiness().state() == EnglishState::ready(); }, 10000));
        EXPECT_EQ(script->probes, 1);
        // The session is destroyed while the fake logind connection still exists, before the bus
        // is torn down.
        session.reset();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
    daemon.kill();
    daemon.waitForFinished();
}

TEST_F(Routing, EnglishOnlyRecoversWhenTheRetryWorks)
{
    {
        std::lock_guard guard(script->lock);
        script->words = words(2, 0.4);
        // Only the first utterance fails, so the retry answers and two utterances are counted.
        script->failNextUtterances = 1;
    }
    SharedStore::store().setString(SharedStore::Key::languageMode.key(), QStringLiteral("en"));
    makeSession();

    dictate(toneSamples(1));

    EXPECT_EQ(session->status().kind, Kind::idle) << session->status().message.toStdString();
    // Two words at 0.4 are kept here, though English-first sent two words at 0.95 to the cloud, so
    // that bar applies only to English-first.
    EXPECT_EQ(session->lastTranscript(), QStringLiteral("please send"));
    EXPECT_EQ(script->utterances, 2);
    ASSERT_EQ(session->transcriptions().size(), 1);
    EXPECT_EQ(session->transcriptions().first().lane, TranscriptionEntry::Lane::localEnglish);
}

TEST_F(Routing, NoCloudBalanceStillDictatesWhenEnglishFirstCanAnswer)
{
    storeQuota(QStringLiteral("free"), 0);
    {
        std::lock_guard guard(script->lock);
        script->words = words(4, 0.9);
    }
    makeReadySession(AppState::DictationLanguage::amharicEnglish);

    dictate(toneSamples(1));

    // A confident local answer needs no cloud balance at all.
    EXPECT_EQ(session->status().kind, Kind::idle);
    EXPECT_EQ(session->lastTranscript(), QStringLiteral("please send the report"));
    EXPECT_TRUE(backend.requests(Call::transcribe).empty());

    // A refused attempt goes to the cloud, which has nothing left to give.
    {
        std::lock_guard guard(script->lock);
        script->words = words(4, 0.5);
    }
    // A 429 reply with no remaining seconds becomes the free-tier limit message, not a generic
    // error.
    backend.setReply(Call::transcribe,
        Reply::json(429,
            {{QStringLiteral("error"), QStringLiteral("limit reached")},
                {QStringLiteral("tier"), QStringLiteral("free")}, {QStringLiteral("limit_seconds"), 300},
                {QStringLiteral("remaining_seconds"), 0}}));
    dictate(toneSamples(1.3));
    EXPECT_EQ(session->status(),
        AppState::AppStatus::error(
            QStringLiteral("You've used today's free minutes. Create an account in Settings for 7 minutes a day.")));
}
