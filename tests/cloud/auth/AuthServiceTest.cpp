/*
 * Checks AuthService against the fake backend through the AccountTest fixture: each test drives
 * restoreSession, signIn, signOut, deleteAccount or accessToken with runTask, then compares the
 * service's account state with the requests FakeBackend recorded. Table-driven tests start their
 * own FakeBackend and SessionStore for every case, so recorded requests, issued tokens and kept
 * sessions never carry over between cases. Which token the cloud client sends is read back from
 * the authorization header of the proxy's correct call, once the service's token provider is
 * installed. Sessions are seeded by saving a server-issued session object as compact JSON into the
 * store, as a previous run would have left it.
 */
#include "AccountTestFixture.h"
#include "LogCapture.h"

#include "kit/store/DeviceID.h"
#include "kit/store/SharedStore.h"

#include <QJsonArray>
#include <QSignalSpy>

using Call = FakeBackend::Call;
using Reply = FakeBackend::Reply;

namespace {
// Reads the header of the latest correct request only, so a check made right after proxy->correct
// sees that call's bearer; empty when no correct request was made.
QString correctBearer(const FakeBackend& backend)
{
    const auto requests = backend.requests(Call::correct);
    return requests.empty() ? QString() : requests.back().header(QStringLiteral("authorization"));
}
} // namespace

TEST_F(AccountTest, FirstLaunchWithoutAuthServiceStaysAnonymousAndCallsUseTheAnonymousKey)
{
    // A dropped signup reply stands for an unreachable auth service; the launch must still finish
    // anonymous, with no error shown.
    backend.setReply(Call::authSignup, Reply::dropped());
    // With the provider installed, proxy calls ask the service for their token; an empty token
    // makes them fall back to the anonymous key.
    AccessTokenProvider::install(service->tokenProvider());

    runTask(service->restoreSession());

    EXPECT_EQ(service->account(), AccountKind::anonymous());
    EXPECT_FALSE(service->isSignedIn());
    EXPECT_TRUE(service->lastError().isEmpty());
    EXPECT_EQ(backend.requests(Call::authSignup).size(), 1u);
    EXPECT_TRUE(runTask(service->accessToken()).isEmpty());
    // The text sent does not matter here; only the header of the recorded request is checked.
    runTask(proxy->correct(QStringLiteral("ሰላም")));
    EXPECT_EQ(correctBearer(backend), QStringLiteral("Bearer test-anon-key"));
}

TEST_F(AccountTest, FreshInstallSignsUpAnonymouslyAndCallsCarryThatSession)
{
    AccessTokenProvider::install(service->tokenProvider());
    runTask(service->restoreSession());

    const auto signups = backend.requests(Call::authSignup);
    ASSERT_EQ(signups.size(), 1u);
    EXPECT_EQ(signups[0].header(QStringLiteral("apikey")), QStringLiteral("test-anon-key"));
    // The anonymous signup sends only an empty data object, authorised by the anonymous key alone.
    EXPECT_EQ(signups[0].json, (QJsonObject {{QStringLiteral("data"), QJsonObject()}}));
    EXPECT_EQ(service->account(), AccountKind::anonymous());
    // lastAccessToken takes the second-to-last issued token, the access token of the newest
    // session when a session adds its access token and then its refresh token.
    const QString token = lastAccessToken();
    EXPECT_EQ(runTask(service->accessToken()), token);
    EXPECT_EQ(storedAccessToken(), token);

    runTask(proxy->correct(QStringLiteral("text")));
    EXPECT_EQ(correctBearer(backend), QStringLiteral("Bearer ") + token);

    // The next launch confirms the kept session with the service instead of signing up again.
    AuthService relaunched(store);
    // The new service shares the store, so it finds the saved session and checks it with one
    // authUser call instead of signing up.
    runTask(relaunched.restoreSession());
    EXPECT_EQ(backend.requests(Call::authSignup).size(), 1u);
    const auto confirmations = backend.requests(Call::authUser);
    ASSERT_EQ(confirmations.size(), 1u);
    EXPECT_EQ(confirmations[0].header(QStringLiteral("authorization")), QStringLiteral("Bearer ") + token);
    EXPECT_EQ(runTask(relaunched.accessToken()), token);
}

// How the launch treats a kept session by what the service says of it: a session the service
// refuses is dropped for a fresh anonymous one; without an answer the kept one still counts.
TEST_F(AccountTest, RestoreDecidesByTheServiceAnswerForTheKeptSession)
{
    struct Case {
        const char* name;
        std::optional<Reply> userReply; // nothing: the service's own answer
        // True when the case expects the kept Google user to be dropped for a fresh anonymous
        // session.
        bool forgetsSignedInUser;
    };
    // Builds an error reply whose body repeats the status as its code, so only the status differs
    // between cases.
    const auto status = [](int s) {
        return Reply::json(s, {{QStringLiteral("code"), s}, {QStringLiteral("msg"), QStringLiteral("no")}});
    };
    // The 4xx answers count as a refusal of the session; 500 and a dropped connection give no
    // verdict, so the kept Google session stays.
    const Case cases[] = {
        {"live session", std::nullopt, false},
        {"400", status(400), true},
        {"401", status(401), true},
        {"403", status(403), true},
        {"404", status(404), true},
        {"500", status(500), false},
        {"no connection", Reply::dropped(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A server per case keeps the request counts at zero at the start of each case;
        // useAsBackend points the client at it.
        FakeBackend server;
        ASSERT_TRUE(server.start());
        server.useAsBackend();
        if (c.userReply)
            server.setReply(Call::authUser, *c.userReply);
        auto kept = std::make_shared<SessionStore>();
        const QJsonObject seeded = server.issueAuthSession(FakeBackend::authUser(QStringLiteral("google"),
            QStringLiteral("abebe@example.com"), {{QStringLiteral("given_name"), QStringLiteral("Abebe")}}));
        runTask(kept->save(QJsonDocument(seeded).toJson(QJsonDocument::Compact)));
        const QString oldToken = seeded.value(QStringLiteral("access_token")).toString();

        AuthService restored(kept);
        // The spy shows that restoring never flips the busy flag, whatever the outcome.
        QSignalSpy busy(&restored, &AuthService::isBusyChanged);
        runTask(restored.restoreSession());

        EXPECT_EQ(busy.count(), 0);
        const QString token = runTask(restored.accessToken());
        if (c.forgetsSignedInUser) {
            EXPECT_EQ(restored.account(), AccountKind::anonymous());
            EXPECT_TRUE(restored.accountEmail().isEmpty());
            EXPECT_TRUE(restored.displayName().isEmpty());
            EXPECT_EQ(server.requests(Call::authSignup).size(), 1u);
            const auto logouts = server.requests(Call::authLogout);
            ASSERT_EQ(logouts.size(), 1u);
            // A refused session is closed with local scope, carrying the old token, so the server
            // drops only this device's session.
            EXPECT_EQ(logouts[0].query.value(QStringLiteral("scope")), QStringLiteral("local"));
            EXPECT_EQ(logouts[0].header(QStringLiteral("authorization")), QStringLiteral("Bearer ") + oldToken);
            EXPECT_FALSE(token.isEmpty());
            EXPECT_NE(token, oldToken);
        } else {
            // Name, email and kind come from the kept session's user, as given_name Abebe gives
            // display name Abebe.
            EXPECT_EQ(restored.account(), AccountKind::google());
            EXPECT_EQ(restored.accountEmail(), QStringLiteral("abebe@example.com"));
            EXPECT_EQ(restored.displayName(), QStringLiteral("Abebe"));
            EXPECT_TRUE(server.requests(Call::authSignup).empty());
            EXPECT_EQ(token, oldToken);
        }
    }
}

TEST_F(AccountTest, SessionIsRefreshedWithinThirtySecondsOfExpiry)
{
    struct Case {
        int lifetimeSeconds;
        bool refreshed;
    };
    // Lifetimes of 20 and 29 seconds fall inside the 30-second window and must refresh; 90 seconds
    // is outside it.
    for (const Case c : {Case {20, true}, Case {29, true}, Case {90, false}}) {
        SCOPED_TRACE(c.lifetimeSeconds);
        FakeBackend server;
        ASSERT_TRUE(server.start());
        server.useAsBackend();
        auto kept = std::make_shared<SessionStore>();
        // The short lifetime applies only to the seeded session; it is set back to an hour so the
        // refreshed session is not itself near expiry.
        server.setAuthSessionLifetime(std::chrono::seconds(c.lifetimeSeconds));
        const QJsonObject old = server.issueAuthSession(FakeBackend::authUser({}));
        server.setAuthSessionLifetime(std::chrono::hours(1));
        runTask(kept->save(QJsonDocument(old).toJson(QJsonDocument::Compact)));
        AuthService auth(kept);

        // Two callers at once share one refresh: a refresh token works only once.
        QCoro::Task<QString> first = auth.accessToken();
        // The first task is started but not yet awaited when the second runs, so both requests
        // overlap and must share one refresh.
        const QString second = runTask(auth.accessToken());
        const QString token = runTask(std::move(first));

        const auto refreshes = server.requests(Call::authTokenRefresh);
        EXPECT_EQ(token, second);
        if (c.refreshed) {
            ASSERT_EQ(refreshes.size(), 1u);
            EXPECT_EQ(
                refreshes[0].json->value(QStringLiteral("refresh_token")), old.value(QStringLiteral("refresh_token")));
            // The old session issued tokens 0 and 1, so index 2 is the access token the refresh
            // produced.
            EXPECT_EQ(token, server.issuedAuthTokens().at(2));
            EXPECT_TRUE(server.isAuthSessionLive(token));
        } else {
            EXPECT_TRUE(refreshes.empty());
            EXPECT_EQ(token, old.value(QStringLiteral("access_token")).toString());
        }
    }
}

TEST_F(AccountTest, ExpiringSessionThatCannotBeRefreshedGivesNoToken)
{
    // A 10-second lifetime puts the seeded session inside the refresh window at once.
    backend.setAuthSessionLifetime(std::chrono::seconds(10));
    seedStoredSession(FakeBackend::authUser({}));
    backend.setReply(Call::authTokenRefresh, Reply::dropped());
    AccessTokenProvider::install(service->tokenProvider());

    EXPECT_TRUE(runTask(service->accessToken()).isEmpty());
    runTask(proxy->correct(QStringLiteral("text")));
    // With no access token the call goes out under the anonymous key instead of failing.
    EXPECT_EQ(correctBearer(backend), QStringLiteral("Bearer test-anon-key"));
    // Without an answer the kept session may still be refreshed later.
    EXPECT_FALSE(storedAccessToken().isEmpty());

    // A refresh token the service refuses is dropped for good.
    backend.setReply(Call::authTokenRefresh,
        Reply::json(400, {{QStringLiteral("error_code"), QStringLiteral("refresh_token_not_found")}}));
    // After a 400 naming the refresh token as unknown, the service removes the kept session from
    // the store.
    EXPECT_TRUE(runTask(service->accessToken()).isEmpty());
    EXPECT_TRUE(storedAccessToken().isEmpty());
}

TEST_F(AccountTest, PublishedNameAndKindComeFromTheUser)
{
    struct Case {
        const char* name;
        QString provider;
        QString email;
        QJsonObject metadata;
        QString fallback;
        QString displayName;
        AccountKind account;
    };
    // Builds metadata from key-value pairs so cases can mix string and non-string values.
    const auto meta = [](std::initializer_list<QPair<QString, QJsonValue>> items) {
        QJsonObject o;
        for (const auto& [k, v] : items)
            o.insert(k, v);
        return o;
    };
    const QString email = QStringLiteral("user@example.com");
    // Display name is the first word of the trimmed given_name, else of full_name, else of name;
    // blank or non-string values are skipped for the name stored under the user's id. So
    // given_name " \n" falls through to full_name "\tMeron\nHailu", giving Meron; a github
    // provider becomes a named other kind.
    const Case cases[] = {
        {"full name with spaces", QStringLiteral("google"), email,
            meta({{QStringLiteral("full_name"), QStringLiteral("  Abebe Kebede ")}}), {}, QStringLiteral("Abebe"),
            AccountKind::google()},
        {"given name first", QStringLiteral("apple"), email,
            meta({{QStringLiteral("given_name"), QStringLiteral(" Sara ")},
                {QStringLiteral("full_name"), QStringLiteral("Abebe Kebede")}}),
            {}, QStringLiteral("Sara"), AccountKind::apple()},
        {"blank given name", QStringLiteral("google"), email,
            meta({{QStringLiteral("given_name"), QStringLiteral(" \n")},
                {QStringLiteral("full_name"), QStringLiteral("\tMeron\nHailu")}}),
            {}, QStringLiteral("Meron"), AccountKind::google()},
        {"name without full name", QStringLiteral("google"), email,
            meta({{QStringLiteral("name"), QStringLiteral("Almaz Tesfaye")}}), {}, QStringLiteral("Almaz"),
            AccountKind::google()},
        {"not a string", QStringLiteral("google"), email, meta({{QStringLiteral("given_name"), 42}}),
            QStringLiteral("Dawit"), QStringLiteral("Dawit"), AccountKind::google()},
        {"stored fallback", QStringLiteral("github"), email, {}, QStringLiteral(" Hana "), QStringLiteral("Hana"),
            AccountKind::fromOther(QStringLiteral("github"))},
        {"no name at all", QStringLiteral("apple"), email, {}, {}, {}, AccountKind::apple()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBackend server;
        ASSERT_TRUE(server.start());
        server.useAsBackend();
        QJsonObject user = FakeBackend::authUser(c.provider, c.email, c.metadata);
        const QString id = user.value(QStringLiteral("id")).toString();
        // The stored fallback lives in the shared local store, so it is removed before each case
        // to keep an earlier case's name from leaking in.
        SharedStore::localStore().remove(QLatin1String(AuthService::displayNameKeyPrefix) + id.toUpper());
        if (!c.fallback.isEmpty())
            SharedStore::localStore().setString(
                QLatin1String(AuthService::displayNameKeyPrefix) + id.toUpper(), c.fallback);
        auto kept = std::make_shared<SessionStore>();
        runTask(kept->save(QJsonDocument(server.issueAuthSession(user)).toJson(QJsonDocument::Compact)));

        AuthService auth(kept);
        runTask(auth.restoreSession());
        EXPECT_EQ(auth.displayName(), c.displayName);
        EXPECT_EQ(auth.account(), c.account) << auth.account().name().toStdString();
        EXPECT_EQ(auth.accountEmail(), c.email);
        // A user with no name at all is still signed in.
        EXPECT_TRUE(auth.isSignedIn());
    }
}

TEST_F(AccountTest, UserWithoutIdentitiesIsNamedByEmail)
{
    QJsonObject user = FakeBackend::authUser(QStringLiteral("google"), QStringLiteral("x@example.com"));
    user.insert(QStringLiteral("identities"), QJsonArray());
    seedStoredSession(user);
    runTask(service->restoreSession());
    EXPECT_EQ(service->account(), AccountKind::fromOther(QStringLiteral("x@example.com")));
}

TEST_F(AccountTest, SignOutEndsEverySessionAndStartsAnonymousAgain)
{
    // Restoring first gives the service an anonymous session for sign-in to build on.
    runTask(service->restoreSession());
    signInWithGoogle();
    const QString signedIn = runTask(service->accessToken());
    // The spy starts after sign-in, so its count covers signOut alone: busy set, then cleared.
    QSignalSpy busy(service.get(), &AuthService::isBusyChanged);

    runTask(service->signOut());

    EXPECT_EQ(service->account(), AccountKind::anonymous());
    EXPECT_TRUE(service->accountEmail().isEmpty());
    EXPECT_TRUE(service->displayName().isEmpty());
    EXPECT_FALSE(service->isBusy());
    EXPECT_EQ(busy.count(), 2);
    const auto logouts = backend.requests(Call::authLogout);
    ASSERT_EQ(logouts.size(), 1u);
    // Sign-out uses global scope, ending every session of the user, unlike the local logout made
    // when restore meets a refused session.
    EXPECT_EQ(logouts[0].query.value(QStringLiteral("scope")), QStringLiteral("global"));
    EXPECT_FALSE(backend.isAuthSessionLive(signedIn));
    const QString anonymous = runTask(service->accessToken());
    EXPECT_FALSE(anonymous.isEmpty());
    EXPECT_NE(anonymous, signedIn);
    // One signup came from the first restore and one from the anonymous start after sign-out.
    EXPECT_EQ(backend.requests(Call::authSignup).size(), 2u);
}

TEST_F(AccountTest, DeleteAccount)
{
    struct Case {
        const char* name;
        bool signedIn;
        std::optional<Reply> reply;
        bool deleted;
        QString error; // empty: none; "*": the network's own text
    };
    const Case cases[] = {
        {"no session", false, std::nullopt, false, QStringLiteral("You're not signed in.")},
        {"server error", true, Reply::json(500, {}), false,
            QStringLiteral("Couldn't delete account yet. Try again later.")},
        {"not found", true, Reply::json(404, {}), false,
            QStringLiteral("Couldn't delete account yet. Try again later.")},
        {"no connection", true, Reply::dropped(), false, QStringLiteral("*")},
        {"deleted", true, Reply::json(200, {}), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBackend server;
        ASSERT_TRUE(server.start());
        server.useAsBackend();
        auto kept = std::make_shared<SessionStore>();
        AuthService auth(kept);
        QString token;
        if (c.signedIn) {
            const QJsonObject seeded = server.issueAuthSession(
                FakeBackend::authUser(QStringLiteral("apple"), QStringLiteral("a@example.com")));
            token = seeded.value(QStringLiteral("access_token")).toString();
            runTask(kept->save(QJsonDocument(seeded).toJson(QJsonDocument::Compact)));
            runTask(auth.restoreSession());
            ASSERT_EQ(auth.account(), AccountKind::apple());
        } else {
            // With signup dropped there is no session at all, so deleting must fail locally
            // without calling the server.
            server.setReply(Call::authSignup, Reply::dropped());
            runTask(auth.restoreSession());
        }
        if (c.reply)
            server.setReply(Call::deleteAccount, *c.reply);

        const bool deleted = runTask(auth.deleteAccount());

        EXPECT_EQ(deleted, c.deleted);
        EXPECT_FALSE(auth.isBusy());
        // A dropped connection surfaces the network's own error text rather than the generic
        // try-again message.
        if (c.error == QStringLiteral("*")) {
            EXPECT_FALSE(auth.lastError().isEmpty());
            EXPECT_NE(auth.lastError(), QStringLiteral("Couldn't delete account yet. Try again later."));
        } else {
            EXPECT_EQ(auth.lastError(), c.error);
        }
        const auto calls = server.requests(Call::deleteAccount);
        if (!c.signedIn) {
            EXPECT_TRUE(calls.empty());
            // No request was made, so the header checks below do not apply.
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].header(QStringLiteral("authorization")), QStringLiteral("Bearer ") + token);
        // The delete request carries the session's bearer and the device id header, with an empty
        // body.
        EXPECT_EQ(calls[0].header(QStringLiteral("x-mvx-device")), DeviceID::current());
        EXPECT_TRUE(calls[0].body.isEmpty());
        if (c.deleted) {
            // A successful delete ends the Apple session and starts a new anonymous one through a
            // single signup.
            EXPECT_EQ(auth.account(), AccountKind::anonymous());
            EXPECT_FALSE(server.isAuthSessionLive(token));
            EXPECT_EQ(server.requests(Call::authSignup).size(), 1u);
            EXPECT_FALSE(runTask(auth.accessToken()).isEmpty());
        } else {
            // On failure the Apple account and its server session both stay as they were.
            EXPECT_EQ(auth.account(), AccountKind::apple());
            EXPECT_TRUE(server.isAuthSessionLive(token));
        }
    }
}

TEST_F(AccountTest, WithoutSecretServiceTheSessionLivesInMemoryAndNoTokenIsLoggedOrWritten)
{
    // Logging is captured across the whole flow, from the anonymous launch to the second sign-in.
    LogCapture log;
    runTask(service->restoreSession());
    signInWithGoogle();
    runTask(service->signOut());
    signInWithGoogle();

    EXPECT_TRUE(store->isMemoryOnly());
    const QStringList lines = log.lines();
    // The memory-only notice is logged once, though the store is used by several sign-ins and a
    // sign-out.
    EXPECT_EQ(lines.filter(QStringLiteral("kept in memory for this run only")).size(), 1)
        << lines.join('\n').toStdString();
    const QStringList secrets = backend.issuedAuthTokens();
    // Restore, two sign-ins and the anonymous start after sign-out yield four sessions, each with
    // an access and a refresh token.
    ASSERT_GE(secrets.size(), 8);
    for (const QString& secret : secrets)
        EXPECT_TRUE(lines.filter(secret).isEmpty()) << "logged: " << secret.toStdString();
    // No file under the test home may hold any issued token, hidden and system files included.
    EXPECT_EQ(filesContaining(TestHome::path(), secrets), QStringList());
    // The kept session is still usable within the run.
    EXPECT_EQ(storedAccessToken(), runTask(service->accessToken()));
}

TEST_F(AccountTest, TheSharedServiceIsTheCloudClientsTokenSource)
{
    // The fixture cleared the provider; the shared instance installs itself when first made.
    AuthService& shared = AuthService::shared();
    // Repeated calls return the same instance.
    EXPECT_EQ(&shared, &AuthService::shared());
    // Creating the shared service installed it as the provider the proxy uses.
    ASSERT_NE(AccessTokenProvider::installed(), nullptr);
    runTask(shared.restoreSession());
    const QString token = runTask(shared.accessToken());
    ASSERT_FALSE(token.isEmpty());
    runTask(proxy->correct(QStringLiteral("text")));
    // The proxy's call carries the shared service's token, not the anonymous key.
    EXPECT_EQ(correctBearer(backend), QStringLiteral("Bearer ") + token);
}
