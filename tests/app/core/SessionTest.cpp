/*
 * Exercises AppState end to end against the fixture's fake backend, platform and recorder. A
 * table-driven test checks how each dictation ends: its status, message, delivery, history and
 * performance report. The remaining tests cover shortcuts ignored while transcribing, paste
 * targeting, discard, consented contributions, refusals to start, status notifications, auto copy,
 * settings defaults, per-account quota snapshots, history editing and save failure, interrupted
 * recordings and report timings. Most tests set the language mode to Amharic after makeSession,
 * dictate tone samples, then read results from the session and from the backend's recorded
 * requests.
 */
#include "SessionFixture.h"

#include "TestHome.h"
#include "app/core/QuotaModel.h"
#include "app/history/TranscriptionHistory.h"
#include "cloud/auth/AuthService.h"
#include "cloud/auth/SessionStore.h"
#include "kit/store/SharedStore.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using Kind = AppState::AppStatus::Kind;
using Call = FakeBackend::Call;
using Reply = FakeBackend::Reply;

namespace {

// Builds the body of a 429 quota reply: the error text plus tier, limit_seconds and
// remaining_seconds.
QJsonObject quotaBody(const QString& tier, qint64 limit, qint64 remaining)
{
    return {{QStringLiteral("error"), QStringLiteral("limit reached")}, {QStringLiteral("tier"), tier},
        {QStringLiteral("limit_seconds"), limit}, {QStringLiteral("remaining_seconds"), remaining}};
}

} // namespace

// Every way a dictation can end: the status it ends in, what the user sees and what was kept.
struct EndCase {
    const char* name;
    // Runs after the default transcribe reply is set and before makeSession, so a case can replace
    // that reply or change a fake.
    std::function<void(FakeBackend&, FakePlatform&)> arrange;
    double seconds; // of recorded audio
    bool insert;
    bool englishInterface;
    Kind status;
    QString message;
    AppState::Delivery delivery;
    int historyEntries;
    // Compared with the report's outcome field.
    QString reportOutcome; // empty: no performance report
};

class DictationEnd : public SessionTest, public testing::WithParamInterface<EndCase> { };

TEST_P(DictationEnd, EndsIdleOrWithTheUsersText)
{
    const EndCase& c = GetParam();
    // Each case picks its own interface language. The blank-text case uses the non-English one to
    // check the localized message.
    setEnglishInterface(c.englishInterface);
    backend.setReply(Call::transcribe, Reply::text(QStringLiteral("selam world")));
    c.arrange(backend, fakes);
    makeSession();
    // Set after makeSession, on the shared store the new session reads.
    SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::amharic);

    dictate(toneSamples(c.seconds), c.insert);

    EXPECT_FALSE(session->isRecording());
    EXPECT_EQ(session->status().kind, c.status);
    EXPECT_EQ(session->status().message, c.message);
    EXPECT_EQ(session->lastDelivery(), c.delivery);
    EXPECT_EQ(session->transcriptions().size(), c.historyEntries);
    if (c.historyEntries > 0) {
        EXPECT_EQ(session->transcriptions().first().lane, TranscriptionEntry::Lane::cloud);
        EXPECT_EQ(session->lastTranscript(), QStringLiteral("selam world"));
    }
    // Reports are sent without waiting, so their absence is only checked after a fixed pause.
    if (c.reportOutcome.isEmpty()) {
        QTest::qWait(100);
        EXPECT_TRUE(backend.requests(Call::performanceEvent).empty());
    } else {
        ASSERT_TRUE(waitFor([&] { return !backend.requests(Call::performanceEvent).empty(); }));
        const QJsonObject report = *backend.requests(Call::performanceEvent).front().json;
        EXPECT_EQ(report.value(QStringLiteral("outcome")).toString(), c.reportOutcome);
        EXPECT_EQ(report.value(QStringLiteral("mode")).toString(), QStringLiteral("cloud"));
        EXPECT_EQ(report.value(QStringLiteral("flow")).toString(), QStringLiteral("app"));
        // transcribe_ms is expected in every report except one whose outcome is "error".
        EXPECT_EQ(report.contains(QStringLiteral("transcribe_ms")), c.reportOutcome != QStringLiteral("error"));
    }
}

// Shared with StartRefusals, which expects the same text when a start is refused on the free tier.
const QString freeLimitText
    = QStringLiteral("You've used today's free minutes. Create an account in Settings for 7 minutes a day.");

// Each instance is named from EndCase::name, so failures read as the scenario.
INSTANTIATE_TEST_SUITE_P(Session, DictationEnd,
    testing::Values(EndCase {"pasted", [](FakeBackend&, FakePlatform&) {}, 1.5, true, true, Kind::idle, {},
                        AppState::Delivery::pasted, 1, QStringLiteral("ok")},
        EndCase {"fromWindowNeverTypes", [](FakeBackend&, FakePlatform&) {}, 1.5, false, true, Kind::idle, {},
            AppState::Delivery::shownInWindow, 1, QStringLiteral("ok")},
        EndCase {"noPermissionCopiesOnly", [](FakeBackend&, FakePlatform& f) { f.paster->allowed = false; }, 1.5, true,
            true, Kind::idle, {}, AppState::Delivery::copiedOnly, 1, QStringLiteral("ok")},
        EndCase {"noSamples", [](FakeBackend&, FakePlatform&) {}, 0, true, true, Kind::error,
            QStringLiteral("No audio captured. Try again."), AppState::Delivery::none, 0, {}},
        EndCase {"blankTextInAmharicLikeTheOnDeviceLane",
            [](FakeBackend& b, FakePlatform&) { b.setReply(Call::transcribe, Reply::text(QStringLiteral(" \n\t "))); },
            1.5, true, false, Kind::error, QStringLiteral("ንግግር አልተሰማም።"), AppState::Delivery::none, 0,
            QStringLiteral("empty")},
        EndCase {"limitOnFreeTier",
            [](FakeBackend& b, FakePlatform&) {
                // A free-tier 429 yields freeLimitText, not a message built from the limit in the
                // body.
                b.setReply(Call::transcribe, Reply::json(429, quotaBody(QStringLiteral("free"), 300, 0)));
            },
            1.5, true, true, Kind::error, freeLimitText, AppState::Delivery::none, 0, QStringLiteral("error")},
        EndCase {"limitOnAccountTier",
            [](FakeBackend& b, FakePlatform&) {
                // An account-tier 429 with limit_seconds 420 shows as 420 / 60 = 7 minutes in the
                // expected message.
                b.setReply(Call::transcribe, Reply::json(429, quotaBody(QStringLiteral("account"), 420, 0)));
            },
            1.5, true, true, Kind::error,
            QStringLiteral("You've used today's 7 minutes. Your minutes reset at midnight."), AppState::Delivery::none,
            0, QStringLiteral("error")},
        EndCase {"connectionLostTwice",
            [](FakeBackend& b, FakePlatform&) { b.setReply(Call::transcribe, Reply::dropped()); }, 1.5, true, true,
            Kind::error, QStringLiteral("The connection is too slow right now. Please try again in a moment."),
            AppState::Delivery::none, 0, QStringLiteral("error")},
        EndCase {"serverFailure",
            [](FakeBackend& b, FakePlatform&) {
                // A 500 reply maps to the generic server-failure message and an "error" report.
                b.setReply(Call::transcribe, Reply::json(500, {{QStringLiteral("error"), QStringLiteral("boom")}}));
            },
            1.5, true, true, Kind::error, QStringLiteral("Something went wrong on our end. Please try again shortly."),
            AppState::Delivery::none, 0, QStringLiteral("error")}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(SessionTest, ShortcutWhileTranscribingIsIgnoredAndTheTranscriptStillArrives)
{
    // The 600 ms reply delay keeps the status at transcribing long enough for the shortcut calls
    // below to land.
    Reply slow = Reply::text(QStringLiteral("first take"));
    slow.delay = std::chrono::milliseconds(600);
    backend.setReply(Call::transcribe, slow);
    makeSession();
    SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::amharic);
    recorder->samples = toneSamples(1);
    session->start(true);
    session->stopAndTranscribe();
    // stopAndTranscribe already reports transcribing when it returns, so this check runs with no
    // waiting.
    ASSERT_EQ(session->status().kind, Kind::transcribing);

    // Neither toggle nor start may begin a second recording; recorder->startCount staying at 1
    // proves it.
    session->toggle(true);
    session->start(false);

    EXPECT_EQ(recorder->startCount, 1);
    EXPECT_FALSE(session->isRecording());
    EXPECT_EQ(session->status().kind, Kind::transcribing);
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(session->status().kind, Kind::idle);
    // Delivery can follow the status change, so it is waited for separately.
    ASSERT_TRUE(waitFor([&] { return session->lastDelivery() != AppState::Delivery::none; }));
    EXPECT_EQ(session->lastTranscript(), QStringLiteral("first take"));
    EXPECT_EQ(session->lastDelivery(), AppState::Delivery::pasted);
    EXPECT_EQ(fakes.paster->pasted, QStringList {QStringLiteral("first take")});
}

TEST_F(SessionTest, WhileMeravoxIsInFrontTheTranscriptGoesToTheLastOtherApplication)
{
    makeSession();
    SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::amharic);
    // The editor is activated and then this application, so the session must remember the editor
    // as the last other application.
    const auto editor = FakeWindowTracker::otherApplication(QStringLiteral("libreoffice"), 777);
    fakes.windowTracker->activate(editor);
    fakes.windowTracker->activate(FakeWindowTracker::thisApplication());
    ASSERT_EQ(session->lastExternalApp(), editor);

    dictate(toneSamples(1));

    EXPECT_EQ(session->pasteTargetApp(), editor);
    ASSERT_FALSE(fakes.paster->activations.isEmpty());
    // Before pasting, the paster activates the remembered target.
    EXPECT_EQ(fakes.paster->activations.last(), editor);
    EXPECT_EQ(session->lastDelivery(), AppState::Delivery::pasted);
}

TEST_F(SessionTest, DiscardKeepsNothingAndSendsNothing)
{
    // With consent on, the empty clipUpload list below also shows that no contribution was sent.
    SharedStore::store().setBool(SharedStore::Key::dataSharingConsent.key(), true);
    makeSession();
    SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::amharic);
    recorder->samples = toneSamples(2);
    session->start(true);
    ASSERT_TRUE(session->isRecording());

    session->discard();
    // stopCount of 1 below shows the second discard does not stop the recorder again.
    session->discard(); // nothing left to discard

    EXPECT_FALSE(session->isRecording());
    EXPECT_EQ(session->status().kind, Kind::idle);
    EXPECT_EQ(session->lastTranscript(), QString());
    EXPECT_EQ(session->lastDelivery(), AppState::Delivery::none);
    EXPECT_FALSE(session->pasteTargetApp());
    EXPECT_EQ(recorder->stopCount, 1);
    // Uploads, reports and history writes happen asynchronously, so the pause gives them time
    // before their absence is checked.
    QTest::qWait(200);
    EXPECT_TRUE(session->transcriptions().isEmpty());
    EXPECT_TRUE(backend.requests(Call::transcribe).empty());
    EXPECT_TRUE(backend.requests(Call::performanceEvent).empty());
    EXPECT_TRUE(backend.requests(Call::clipUpload).empty());
}

TEST_F(SessionTest, ConsentedDictationIsContributedWithTheRawText)
{
    SharedStore::store().setBool(SharedStore::Key::dataSharingConsent.key(), true);
    backend.setReply(Call::transcribe, Reply::text(QStringLiteral("raw words")));
    // The corrected text differs from the raw text, so the contributed row can be checked for
    // both.
    backend.setReply(Call::correct, Reply::json(200, {{QStringLiteral("text"), QStringLiteral("Corrected words.")}}));
    makeSession();
    SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::amharic);

    dictate(toneSamples(2));

    EXPECT_EQ(session->lastTranscript(), QStringLiteral("Corrected words."));
    ASSERT_TRUE(waitFor([&] { return !backend.requests(Call::contributionRow).empty(); }));
    const QJsonObject row = *backend.requests(Call::contributionRow).front().json;
    const QString rowText = QString::fromUtf8(QJsonDocument(row).toJson());
    EXPECT_TRUE(rowText.contains(QStringLiteral("raw words"))) << rowText.toStdString();
    EXPECT_TRUE(rowText.contains(QStringLiteral("Corrected words."))) << rowText.toStdString();
}

// Each case builds a fresh session, arranges the refusal cause after makeSession, and requires
// start to fail with an error status and no armed ceiling.
TEST_F(SessionTest, StartRefusals)
{
    struct Case {
        const char* name;
        std::function<void(FakeRecorder&)> arrange;
        QString message;
    };
    const std::vector<Case> cases {
        {"freeTierWithoutBalance", [](FakeRecorder&) { storeQuota(QStringLiteral("free"), 0); }, freeLimitText},
        {"otherTierUsesTheClientsLimitText",
            [](FakeRecorder&) {
                // Any tier other than free takes the limit from the store: 600 seconds shows as 10
                // minutes.
                storeQuota(QStringLiteral("pro"), 0);
                SharedStore::store().setInt(SharedStore::Key::quotaLimitSeconds.key(), 600);
            },
            QStringLiteral("Daily free limit of 10 minutes reached. Try again tomorrow.")},
        {"tierComparedExactly",
            [](FakeRecorder&) {
                // "Free" with a capital letter is not treated as the free tier. With no stored
                // limit, the message has no minute count, and start still refuses with one second
                // remaining.
                storeQuota(QStringLiteral("Free"), 1);
                SharedStore::store().remove(SharedStore::Key::quotaLimitSeconds.key());
            },
            QStringLiteral("Daily free limit reached. Try again tomorrow.")},
        {"freeTierInAmharic",
            [](FakeRecorder&) {
                // The interface switches to the non-English language here; the loop switches it
                // back to English before the next case.
                setEnglishInterface(false);
                storeQuota(QStringLiteral("free"), 0);
            },
            QStringLiteral("የዛሬው ነፃ ደቂቃዎች አልቀዋል። በቅንብሮች ውስጥ መለያ ይፍጠሩ — በቀን 7 ደቂቃ።")},
        {"recorderFails",
            [](FakeRecorder& r) {
                // The quota keys are cleared so that only the recorder's start error can cause the
                // refusal.
                storeQuota(std::nullopt, std::nullopt);
                r.startError = RecorderError::noInputDevice();
            },
            RecorderError::noInputDevice().description()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setEnglishInterface(true);
        makeSession();
        SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::amharic);
        c.arrange(*recorder);
        session->start(true);
        EXPECT_FALSE(session->isRecording());
        EXPECT_EQ(session->status().kind, Kind::error);
        EXPECT_EQ(session->status().message, c.message);
        EXPECT_FALSE(session->armedCeiling());
    }
}

// setStatus is reached through the SessionPublisher base. Two identical idle assignments must
// still emit twice.
TEST_F(SessionTest, EveryStatusAssignmentNotifiesAndRecordingMovesWithStatus)
{
    makeSession();
    SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::amharic);
    QSignalSpy statusSpy(session.get(), &AppState::statusChanged);
    QList<std::pair<Kind, bool>> seen;
    QObject::connect(session.get(), &AppState::statusChanged, session.get(), [&] {
        seen.append({session->status().kind, session->isRecording()});
    });

    static_cast<SessionPublisher&>(*session).setStatus(AppState::AppStatus::idle());
    static_cast<SessionPublisher&>(*session).setStatus(AppState::AppStatus::idle());
    EXPECT_EQ(statusSpy.count(), 2);

    dictate(toneSamples(1));
    // recording is announced before isRecording turns true; transcribing after it turned false.
    const QList<std::pair<Kind, bool>> expected {{Kind::idle, false}, {Kind::idle, false}, {Kind::recording, false},
        {Kind::transcribing, false}, {Kind::idle, false}};
    EXPECT_EQ(seen, expected);
}

TEST_F(SessionTest, AutoCopyDecidesWhatTheClipboardHoldsAfterAPaste)
{
    // The clipboard is emptied on each pass, so any content found afterwards came from that
    // dictation.
    for (const bool autoCopy : {false, true}) {
        SCOPED_TRACE(autoCopy);
        fakes.clipboard->content.clear();
        backend.setReply(Call::transcribe, Reply::text(QStringLiteral("ok then")));
        makeSession();
        SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::amharic);
        SharedStore::setValue(SharedStore::Key::autoCopy, autoCopy);
        dictate(toneSamples(1));
        EXPECT_EQ(session->lastDelivery(), AppState::Delivery::pasted);
        // Without auto copy, a paste leaves the clipboard empty afterwards. With it, the
        // transcript stays on the clipboard.
        EXPECT_EQ(fakes.clipboard->text(), autoCopy ? QStringLiteral("ok then") : QString());
        EXPECT_EQ(fakes.clipboard->content.isEmpty(), !autoCopy);
    }
}

// ---- settings and quota ----

TEST_F(SessionTest, SettingsReadTheirDefaultsAndWriteThrough)
{
    // Unreadable stored values fall back to defaults. "xx" reads as amharicEnglish, and "Fast"
    // does not match in case, so it reads as best.
    SharedStore::store().setString(SharedStore::Key::languageMode.key(), QStringLiteral("xx"));
    SharedStore::store().setString(SharedStore::Key::transcriptionQuality.key(), QStringLiteral("Fast"));
    makeSession();
    EXPECT_EQ(SharedStore::dictationLanguage(), AppState::DictationLanguage::amharicEnglish);
    EXPECT_EQ(SharedStore::transcriptionQuality(), MeravoxTranscriptionQuality::best);
    EXPECT_TRUE(SharedStore::value(SharedStore::Key::useCorrection));
    EXPECT_TRUE(SharedStore::value(SharedStore::Key::fastEnglishFirst));
    EXPECT_FALSE(SharedStore::value(SharedStore::Key::dataSharingConsent));
    EXPECT_TRUE(SharedStore::autoCopy());

    SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::amharic);
    SharedStore::setValue(SharedStore::Key::useCorrection, false);
    SharedStore::setValue(SharedStore::Key::autoCopy, false);
    SharedStore::setValue(SharedStore::Key::transcriptionQuality, MeravoxTranscriptionQuality::fast);
    makeSession();
    EXPECT_EQ(SharedStore::dictationLanguage(), AppState::DictationLanguage::amharic);
    EXPECT_FALSE(SharedStore::value(SharedStore::Key::useCorrection));
    EXPECT_FALSE(SharedStore::autoCopy());
    EXPECT_EQ(SharedStore::transcriptionQuality(), MeravoxTranscriptionQuality::fast);
    // The amharic mode is written through as the string "am".
    EXPECT_EQ(SharedStore::store().stringValue(SharedStore::Key::languageMode.key()), QStringLiteral("am"));
}

TEST_F(SessionTest, ConsentChangeIsReportedOnceWithTheLinuxSource)
{
    makeSession();
    SharedStore::setValue(SharedStore::Key::dataSharingConsent, true);
    // Setting the same value twice must produce only one consent event.
    SharedStore::setValue(SharedStore::Key::dataSharingConsent, true);
    ASSERT_TRUE(waitFor([&] { return !backend.requests(Call::consentEvent).empty(); }));
    // The extra wait gives a duplicate event time to arrive before the count is checked.
    QTest::qWait(100);
    const auto events = backend.requests(Call::consentEvent);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].json->value(QStringLiteral("source")).toString(), QStringLiteral("linux"));
    EXPECT_TRUE(events[0].json->value(QStringLiteral("consent")).toBool());
}

TEST_F(SessionTest, ReloadQuotaReadsTheSnapshot)
{
    struct Case {
        const char* name;
        std::optional<QString> tier;
        std::optional<qint64> remaining;
        qint64 credit;
        int daysAgo;
        std::optional<qint64> expectRemaining;
        std::optional<qint64> expectAvailable;
        bool expectBest;
    };
    // Each row traces a snapshot. today: 120 remaining + 30 credit = 150 available. A one-day-old
    // snapshot reads as unknown. -5 clamps to 0, which is out of quota. No tier, "beta" and
    // lowercase "pro" allow best quality, while "Pro" does not.
    const std::vector<Case> cases {
        {"today", QStringLiteral("account"), 120, 30, 0, 120, 150, false},
        {"yesterdayIsUnknown", QStringLiteral("free"), 120, 30, 1, std::nullopt, std::nullopt, false},
        {"negativeReadsAsZero", QStringLiteral("pro"), -5, 0, 0, 0, 0, true},
        {"noTierAllowsBest", std::nullopt, 100, 0, 0, 100, 100, true},
        {"betaAllowsBest", QStringLiteral("beta"), 100, 0, 0, 100, 100, true},
        {"tierCaseMatters", QStringLiteral("Pro"), 100, 0, 0, 100, 100, false},
    };
    makeSession();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeQuota(c.tier, c.remaining, c.credit, QDateTime::currentDateTime().addDays(-c.daysAgo));
        // Best quality is set before each reload, so a snapshot that forbids it must lower the
        // setting to fast.
        SharedStore::setValue(SharedStore::Key::transcriptionQuality, MeravoxTranscriptionQuality::best);
        session->quota().reload();
        EXPECT_EQ(session->quota().tier(), c.tier);
        EXPECT_EQ(session->quota().remainingSeconds(), c.expectRemaining);
        EXPECT_EQ(session->quota().availableSeconds(), c.expectAvailable);
        EXPECT_EQ(session->quota().bestQualityAllowed(), c.expectBest);
        // Best quality that the snapshot forbids is undone.
        EXPECT_EQ(SharedStore::transcriptionQuality(),
            c.expectBest ? MeravoxTranscriptionQuality::best : MeravoxTranscriptionQuality::fast);
        // Out of quota only when the available amount is known and below 1 second. An unknown
        // amount never counts.
        EXPECT_EQ(session->quota().isOutOfQuota(), c.expectAvailable && *c.expectAvailable < 1);
    }
}

// The quota belongs to the account: probed and reloaded for the account at hand, again for every
// other account, and not again when the same account comes back.
TEST_F(SessionTest, EachNewAccountProbesAndReloadsTheQuota)
{
    // No keyring: the session stays in the store's memory.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(TestHome::path()) + "/no-bus");
    // This SessionStore, without a bus, keeps the saved session in memory for the test.
    auto sessions = std::make_shared<SessionStore>();
    AuthService account(sessions);
    int probes = 0;
    // Each probe stores a tier named after its count (tier1, tier2, ...), so the visible tier
    // shows which probe ran last.
    probeQuota = [&probes]() -> QCoro::Task<bool> {
        ++probes;
        storeQuota(QStringLiteral("tier%1").arg(probes), 60);
        co_return true;
    };
    accountService = &account;
    makeSession();
    EXPECT_TRUE(waitFor([&] { return session->quota().tier() == QStringLiteral("tier1"); }));
    EXPECT_EQ(probes, 1);

    const QJsonObject user = FakeBackend::authUser(QStringLiteral("google"), QStringLiteral("x@example.com"));
    // Saving a backend-issued session and restoring it signs in a new account, which must trigger
    // the second probe.
    runTask(sessions->save(QJsonDocument(backend.issueAuthSession(user)).toJson(QJsonDocument::Compact)));
    runTask(account.restoreSession());
    ASSERT_TRUE(account.isSignedIn());
    EXPECT_TRUE(waitFor([&] { return session->quota().tier() == QStringLiteral("tier2"); }));

    // Restoring the same account again must not probe. Signing out is a change of account, which
    // gives tier3 and three probes in all.
    runTask(account.restoreSession());
    ASSERT_TRUE(account.isSignedIn());
    runTask(account.signOut());
    ASSERT_FALSE(account.isSignedIn());
    EXPECT_TRUE(waitFor([&] { return session->quota().tier() == QStringLiteral("tier3"); }));
    EXPECT_EQ(probes, 3);
    // The session is destroyed while `account` is still alive, because accountService is not owned
    // and `account` goes out of scope at the end of the test.
    session.reset();
}

TEST_F(SessionTest, YesterdaysSnapshotLetsTheDictationRunTheFullLength)
{
    // A zero-remaining free snapshot from yesterday does not refuse the start. The ceiling is
    // armed for maximum length, not for quota.
    storeQuota(QStringLiteral("free"), 0, 0, QDateTime::currentDateTime().addDays(-1));
    makeSession();
    SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::amharic);
    session->start(true);
    ASSERT_TRUE(session->isRecording());
    EXPECT_EQ(session->armedCeiling(), (RecordingCeiling::Allowance {RecordingCeiling::Reason::maxLength, 900}));
    // Ends the recording so nothing is transcribed or sent.
    session->discard();
}

TEST_F(SessionTest, HistoryDeleteAndClear)
{
    makeSession();
    SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::amharic);
    backend.setReply(Call::transcribe, Reply::text(QStringLiteral("one")));
    dictate(toneSamples(1));
    backend.setReply(Call::transcribe, Reply::text(QStringLiteral("two")));
    dictate(toneSamples(1.2));
    ASSERT_EQ(session->transcriptions().size(), 2);
    // The spy is attached after both dictations, so it counts only the delete and the clear.
    QSignalSpy spy(session.get(), &AppState::transcriptionsChanged);

    // The list is newest first: last() is "one", so "two" is what remains.
    session->history().deleteEntry(session->transcriptions().last().id);
    ASSERT_EQ(session->transcriptions().size(), 1);
    EXPECT_EQ(session->transcriptions().first().text, QStringLiteral("two"));
    session->history().clearAll();
    EXPECT_TRUE(session->transcriptions().isEmpty());
    EXPECT_EQ(spy.count(), 2);
    // Waits for the pending save, so the rebuilt session loads the cleared history from disk.
    runTask([](AppState* s) -> QCoro::Task<> { co_await s->history().saved(); }(session.get()));
    makeSession();
    EXPECT_TRUE(session->transcriptions().isEmpty());
}

// A history that cannot be written does not lose the dictation: the transcript arrives, stays in
// the list, and the status line says why the history was not saved.
TEST_F(SessionTest, AnUnsavableHistoryIsShownOnTheStatusLine)
{
    // A file where the history's folder belongs: every save fails.
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/meravox");
    // A plain file is created where the history folder should be, so creating the folder and every
    // save fail.
    QDir(folder).removeRecursively();
    QDir().mkpath(QFileInfo(folder).path());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    makeSession();
    SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::amharic);
    backend.setReply(Call::transcribe, Reply::text(QStringLiteral("ሰላም")));
    dictate(toneSamples(1));
    // The save error can show up after transcription has settled, so it is polled for.
    ASSERT_TRUE(waitFor([&] { return session->status().isError(); }, 10000)) << session->status().message.toStdString();
    EXPECT_TRUE(session->status().message.startsWith(QStringLiteral("Couldn't save your history: ")))
        << session->status().message.toStdString();
    // The message must carry a reason after the prefix, not just the prefix.
    EXPECT_GT(session->status().message.size(), QStringLiteral("Couldn't save your history: ").size());
    ASSERT_EQ(session->transcriptions().size(), 1);
    EXPECT_EQ(session->transcriptions().first().text, QStringLiteral("ሰላም"));
    // The paste still happens despite the failed save.
    EXPECT_EQ(fakes.paster->pasted, QStringList {QStringLiteral("ሰላም")});
}

TEST_F(SessionTest, DisplayNamesFollowTheInterfaceLanguage)
{
    // displayName is static and reads the interface language at call time.
    EXPECT_EQ(AppState::displayName(AppState::DictationLanguage::amharicEnglish), QStringLiteral("Amharic + English"));
    setEnglishInterface(false);
    EXPECT_EQ(AppState::displayName(AppState::DictationLanguage::amharic), QStringLiteral("አማርኛ ብቻ"));
    EXPECT_EQ(AppState::displayName(AppState::DictationLanguage::english), QStringLiteral("English ብቻ"));
}

TEST_F(SessionTest, InterruptedRecordingIsTranscribed)
{
    backend.setReply(Call::transcribe, Reply::text(QStringLiteral("cut short")));
    makeSession();
    SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::amharic);
    recorder->samples = toneSamples(1);
    session->start(true);
    // start must install the recorder's interruption callback.
    ASSERT_TRUE(recorder->onInterrupted);
    // Calling the callback acts like a stop: recording ends and transcription begins.
    recorder->onInterrupted();
    EXPECT_FALSE(session->isRecording());
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(session->lastTranscript(), QStringLiteral("cut short"));
    ASSERT_TRUE(waitFor([&] { return session->lastDelivery() == AppState::Delivery::pasted; }));
}

TEST_F(SessionTest, PerformanceReportCarriesTheMeasuredSteps)
{
    struct Case {
        const char* name;
        bool correction;
        bool insert;
    };
    const std::vector<Case> cases {
        {"correctedAndPasted", true, true},
        {"uncorrectedInWindow", false, false},
    };
    // The 300 ms reply delay sets a lower bound for transcribe_ms.
    Reply slow = Reply::text(QStringLiteral("timed words"));
    slow.delay = std::chrono::milliseconds(300);
    backend.setReply(Call::transcribe, slow);
    double seconds = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives 1.5 then 2.0 seconds, so each report's audio_seconds is distinct and must match
        // exactly.
        seconds += 0.5;
        // The count before this pass, so the wait below looks only for this pass's report.
        const size_t before = backend.requests(Call::performanceEvent).size();
        makeSession();
        SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::amharic);
        SharedStore::setValue(SharedStore::Key::useCorrection, c.correction);

        dictate(toneSamples(seconds), c.insert);

        ASSERT_TRUE(waitFor([&] { return backend.requests(Call::performanceEvent).size() > before; }));
        const QJsonObject report = *backend.requests(Call::performanceEvent).back().json;
        const auto ms = [&](const char* key) { return report.value(QLatin1String(key)); };
        EXPECT_DOUBLE_EQ(report.value(QStringLiteral("audio_seconds")).toDouble(), seconds)
            << QJsonDocument(report).toJson().toStdString();
        ASSERT_TRUE(ms("transcribe_ms").isDouble());
        EXPECT_GE(ms("transcribe_ms").toInteger(), 300);
        EXPECT_GE(ms("total_ms").toInteger(), ms("transcribe_ms").toInteger());
        // correct_ms is present only when correction is on.
        EXPECT_EQ(ms("correct_ms").isDouble(), c.correction);
        ASSERT_TRUE(ms("delivery_ms").isDouble());
        // A paste includes the wait for the target to read the clipboard.
        if (c.insert) {
            EXPECT_GE(ms("delivery_ms").toInteger(), 300);
        }
    }
}
