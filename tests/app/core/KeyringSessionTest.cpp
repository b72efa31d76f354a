// The account session and the system keyring while the user dictates: a real gnome-keyring-daemon
// on a private bus, and a dbus-monitor of every Secret Service call the program makes.
#include "SessionFixture.h"

#include "ExternalTool.h"
#include "LogCapture.h"
#include "PrivateKeyring.h"
#include "cloud/AccessTokenProvider.h"
#include "cloud/auth/AuthService.h"
#include "cloud/auth/SessionStore.h"
#include "kit/store/SharedStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QTest>

using Call = FakeBackend::Call;
using Reply = FakeBackend::Reply;
using Collection = PrivateKeyring::Collection;

namespace {

// Calls that can bring up the keyring's password prompt, or write to it.
const QStringList promptingCalls {QStringLiteral("Prompt"), QStringLiteral("Unlock"),
    QStringLiteral("CreateCollection"), QStringLiteral("CreateItem")};

QString accessTokenOf(const std::optional<QByteArray>& stored)
{
    return stored ? QJsonDocument::fromJson(*stored).object().value(QStringLiteral("access_token")).toString()
                  : QString();
}

} // namespace

class KeyringSessionTest : public SessionTest, public testing::WithParamInterface<Collection> {
protected:
    // A keyring as the desktop left it, and an account that signed up at launch with a session
    // that the first dictation's request has to refresh (and so to store again).
    void launch(Collection collection)
    {
        REQUIRE_TEST_TOOLS(PrivateKeyring::missing());
        REQUIRE_TEST_TOOLS(QLibrary(QStringLiteral("secret-1"), 0).load()
                ? QString()
                : QStringLiteral("libsecret-1-0 is not installed (scripts/install-deps installs it)"));
        keyring = std::make_unique<PrivateKeyring>();
        ASSERT_TRUE(keyring->start(collection));
        store = std::make_shared<SessionStore>();
        account = std::make_unique<AuthService>(store);
        AccessTokenProvider::install(account->tokenProvider());
        // Valid a moment longer than the margin within which a session is refreshed before use.
        backend.setAuthSessionLifetime(std::chrono::seconds(AuthClient::validityMarginSeconds + 1));
        runTask(account->restoreSession());
        ASSERT_EQ(backend.requests(Call::authSignup).size(), 1u);
        backend.setAuthSessionLifetime(std::chrono::hours(1));
        accountService = account.get();
        makeSession();
        SharedStore::setValue(SharedStore::Key::languageMode, AppState::DictationLanguage::amharic);
        QTest::qWait(2100);
    }

    void TearDown() override
    {
        AccessTokenProvider::install(nullptr);
        SessionTest::TearDown();
        account.reset();
        store.reset();
        keyring.reset();
    }

    std::unique_ptr<PrivateKeyring> keyring;
    std::shared_ptr<SessionStore> store;
    std::unique_ptr<AuthService> account;
};

// A keyring that would ask for a password is never asked, neither at launch nor in a dictation:
// the session lives in memory and works for the run; only the user's own request prompts.
TEST_P(KeyringSessionTest, AKeyringThatWouldPromptIsLeftAloneAndTheSessionWorks)
{
    LogCapture log;
    launch(GetParam());
    if (testing::Test::IsSkipped() || HasFatalFailure())
        return;
    backend.setReply(Call::transcribe, Reply::text(QStringLiteral("ሰላም")));
    dictate(toneSamples(1));
    dictate(toneSamples(1.2));
    EXPECT_EQ(fakes.paster->pasted, QStringList({QStringLiteral("ሰላም"), QStringLiteral("ሰላም")}));

    // The refreshed session from the first dictation carried the second one too.
    const auto transcribes = backend.requests(Call::transcribe);
    ASSERT_EQ(transcribes.size(), 2u);
    EXPECT_EQ(backend.requests(Call::authSignup).size(), 1u);
    EXPECT_EQ(backend.requests(Call::authTokenRefresh).size(), 1u);
    const QString refreshed = transcribes[0].header(QStringLiteral("authorization"));
    EXPECT_TRUE(refreshed.startsWith(QStringLiteral("Bearer ")));
    EXPECT_EQ(transcribes[1].header(QStringLiteral("authorization")), refreshed);
    EXPECT_TRUE(backend.isAuthSessionLive(refreshed.mid(7)));

    const QStringList calls = keyring->calls();
    EXPECT_TRUE(calls.contains(QStringLiteral("ReadAlias"))) << calls.join(QLatin1Char(' ')).toStdString();
    for (const QString& method : promptingCalls)
        EXPECT_FALSE(calls.contains(method))
            << method.toStdString() << " in " << calls.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(account->isKeyringLocked());
    EXPECT_TRUE(store->isMemoryOnly());
    EXPECT_EQ(log.lines().filter(QStringLiteral("system keyring is locked")).size(), 1)
        << log.lines().join(QLatin1Char('\n')).toStdString();

    // Asked for deliberately, the keyring shows its prompt.
    account->unlockKeyring();
    EXPECT_TRUE(keyring->waitForCall(QStringLiteral("Prompt")))
        << keyring->calls().join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(NoUnlockedCollection, KeyringSessionTest,
    testing::Values(Collection::none, Collection::locked), [](const testing::TestParamInfo<Collection>& info) {
        return std::string(info.param == Collection::none ? "NoKeyring" : "LockedKeyring");
    });

// An unlocked keyring keeps the session, but not while a dictation runs: the session refreshed by
// the dictation's own request is written once the dictation is over.
TEST_F(KeyringSessionTest, ASessionRefreshedInADictationIsWrittenWhenItEnds)
{
    launch(Collection::unlocked);
    if (testing::Test::IsSkipped() || HasFatalFailure())
        return;
    const QStringList atLaunch = keyring->calls();
    ASSERT_TRUE(atLaunch.contains(QStringLiteral("CreateItem"))) << atLaunch.join(QLatin1Char(' ')).toStdString();
    const QString launched = accessTokenOf(runTask(SessionStore().load()));
    ASSERT_FALSE(launched.isEmpty());

    Reply slow = Reply::text(QStringLiteral("ሰላም"));
    slow.delay = std::chrono::milliseconds(1500);
    backend.setReply(Call::transcribe, slow);
    recorder->samples = toneSamples(1);
    session->start(true);
    session->stopAndTranscribe();
    ASSERT_TRUE(waitFor([&] { return backend.requests(Call::transcribe).size() == 1; }));
    // The request carries the refreshed session; the keyring still holds the launch's.
    ASSERT_EQ(session->status().kind, AppState::AppStatus::Kind::transcribing);
    const QString refreshed = backend.requests(Call::transcribe)[0].header(QStringLiteral("authorization")).mid(7);
    ASSERT_NE(refreshed, launched);
    EXPECT_EQ(keyring->calls().count(QStringLiteral("CreateItem")), 1);
    EXPECT_EQ(accessTokenOf(runTask(SessionStore().load())), launched);

    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(fakes.paster->pasted, QStringList {QStringLiteral("ሰላም")});
    EXPECT_TRUE(waitFor([&] { return keyring->calls().count(QStringLiteral("CreateItem")) == 2; }));
    EXPECT_EQ(accessTokenOf(runTask(SessionStore().load())), refreshed);
    EXPECT_FALSE(account->isKeyringLocked());
    EXPECT_FALSE(keyring->calls().contains(QStringLiteral("Prompt")));
}

// Reading a locked keyring prompts too: at launch it is left unread, the run goes on with an
// anonymous stand-in, and once the keyring opens (here in another program) the signed-in session
// it kept comes back instead of the stand-in.
TEST_F(KeyringSessionTest, ASessionInALockedKeyringIsReadOnceItOpens)
{
    REQUIRE_TEST_TOOLS(PrivateKeyring::missing());
    const QJsonObject signedIn = backend.issueAuthSession(
        FakeBackend::authUser(QStringLiteral("google"), QStringLiteral("abebe@example.com")));
    keyring = std::make_unique<PrivateKeyring>();
    ASSERT_TRUE(keyring->start(Collection::locked, QJsonDocument(signedIn).toJson(QJsonDocument::Compact)));
    // What the earlier run did (secret-tool's store) is not this run's.
    const qsizetype earlier = keyring->calls().size();
    store = std::make_shared<SessionStore>();
    account = std::make_unique<AuthService>(store);

    runTask(account->restoreSession());
    EXPECT_FALSE(account->isSignedIn());
    EXPECT_EQ(backend.requests(Call::authSignup).size(), 1u);
    EXPECT_TRUE(account->isKeyringLocked());
    QStringList calls = keyring->calls().mid(earlier);
    for (const QString& method : promptingCalls + QStringList {QStringLiteral("SearchItems")})
        EXPECT_FALSE(calls.contains(method))
            << method.toStdString() << " in " << calls.join(QLatin1Char(' ')).toStdString();

    ASSERT_TRUE(keyring->unlockElsewhere());
    runTask(account->recheckKeyring());
    EXPECT_TRUE(waitFor([&] { return account->isSignedIn(); }));
    EXPECT_EQ(account->accountEmail(), QStringLiteral("abebe@example.com"));
    EXPECT_FALSE(account->isKeyringLocked());
    // The keyring keeps the signed-in session (confirmed with the service, so written again).
    EXPECT_EQ(accessTokenOf(runTask(SessionStore().load())), signedIn.value(QStringLiteral("access_token")).toString());
    calls = keyring->calls().mid(earlier);
    for (const QString& method :
        {QStringLiteral("Prompt"), QStringLiteral("Unlock"), QStringLiteral("CreateCollection")})
        EXPECT_FALSE(calls.contains(method))
            << method.toStdString() << " in " << calls.join(QLatin1Char(' ')).toStdString();
}
