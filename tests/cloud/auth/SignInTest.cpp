/*
 * Tests for browser sign-in in AuthService against the fake backend: the service hands the sign-in
 * page to its browser opener (collected in opened), browse follows that page to the app callback,
 * and handleCallbackURL delivers it. Each test follows the same order: restoreSession, then signIn
 * kept as a pending task, then the callback, then the task run to its end. The checks cover the
 * PKCE exchange, the account the service publishes, and which errors a cancel, a timeout, a
 * refusal or a stray URL leave in lastError.
 */
#include "AccountTestFixture.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrlQuery>

using Call = FakeBackend::Call;
using Reply = FakeBackend::Reply;

namespace {
// The error expected when the code exchange succeeds but the user it returns is still anonymous.
const QString unfinished = QStringLiteral("Sign-in didn't finish. Please try again.");
}

TEST_F(AccountTest, SignInThroughTheBrowserPublishesTheAccount)
{
    runTask(service->restoreSession());
    backend.setOAuthUser(FakeBackend::authUser(QStringLiteral("google"), QStringLiteral("abebe@example.com"),
        {{QStringLiteral("full_name"), QStringLiteral("  Abebe Kebede ")}}));
    // The sign-in task is kept and not yet run: it waits for the callback, yet the page has
    // already been opened and the service already reports busy.
    QCoro::Task<> signingIn = service->signIn(QStringLiteral("google"));

    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(service->isBusy());
    const QUrl page = opened.front();
    const QUrlQuery query(page);
    EXPECT_EQ(page.path(), QStringLiteral("/auth/v1/authorize"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("provider")), QStringLiteral("google"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded),
        QStringLiteral("meravox://auth-callback"));
    // The method is expected in lowercase, exactly as written.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("s256"));

    const QUrl callback = browse(page);
    ASSERT_EQ(callback.scheme(), QStringLiteral("meravox"));
    EXPECT_TRUE(runTask(service->handleCallbackURL(callback)));
    // The sign-in task is run only after the callback is handled, because the task waits for that
    // callback.
    runTask(std::move(signingIn));

    EXPECT_EQ(service->account(), AccountKind::google());
    EXPECT_TRUE(service->isSignedIn());
    EXPECT_EQ(service->accountEmail(), QStringLiteral("abebe@example.com"));
    // The full name "  Abebe Kebede " is published as its first word, "Abebe", with the
    // surrounding spaces gone.
    EXPECT_EQ(service->displayName(), QStringLiteral("Abebe"));
    EXPECT_TRUE(service->lastError().isEmpty());
    EXPECT_FALSE(service->isBusy());

    // The verifier is 32 random bytes in base64url, and the page got its SHA-256 (the fake
    // service refuses the exchange otherwise).
    const auto exchanges = backend.requests(Call::authTokenPKCE);
    ASSERT_EQ(exchanges.size(), 1u);
    const QString verifier = exchanges[0].json->value(QStringLiteral("code_verifier")).toString();
    // 32 bytes in unpadded base64url come to 43 characters (32 × 4 / 3, rounded up), the lower
    // bound of this pattern.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43,128}$")).match(verifier).hasMatch())
        << verifier.toStdString();
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge")),
        QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));

    const QString token = lastAccessToken();
    EXPECT_EQ(runTask(service->accessToken()), token);
    // With the service's provider installed, other backend calls, such as the correction proxy's,
    // must carry the same bearer token.
    AccessTokenProvider::install(service->tokenProvider());
    runTask(proxy->correct(QStringLiteral("text")));
    EXPECT_EQ(backend.requests(Call::correct).back().header(QStringLiteral("authorization")),
        QStringLiteral("Bearer ") + token);

    // Each sign-in has its own verifier.
    QCoro::Task<> again = service->signIn(QStringLiteral("apple"));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(QUrlQuery(opened[1]).queryItemValue(QStringLiteral("code_challenge")),
        query.queryItemValue(QStringLiteral("code_challenge")));
    // Cancelling lets the second sign-in task end, so the next line does not wait on a callback.
    service->cancelSignIn();
    runTask(std::move(again));
}

TEST_F(AccountTest, ExchangeThatLeavesTheUserAnonymousAsksToTryAgain)
{
    runTask(service->restoreSession());
    // An empty user: the exchange succeeds, but the account it yields is anonymous.
    backend.setOAuthUser(FakeBackend::authUser({}));
    QCoro::Task<> signingIn = service->signIn(QStringLiteral("apple"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(runTask(service->handleCallbackURL(browse(opened.front()))));
    runTask(std::move(signingIn));

    EXPECT_EQ(service->account(), AccountKind::anonymous());
    EXPECT_EQ(service->lastError(), unfinished);
    EXPECT_FALSE(service->isBusy());
}

// Cancel in the account view and the ten-minute limit both end the wait as the user's choice.
TEST_F(AccountTest, CancelledOrExpiredSignInLeavesNoError)
{
    // Runs twice: once cancelled under a long limit, once left to expire under a very short one.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "timed out");
        FakeBackend server;
        ASSERT_TRUE(server.start());
        server.useAsBackend();
        AuthService auth(std::make_shared<SessionStore>());
        std::vector<QUrl> pages;
        auth.setBrowserOpener([&pages](const QUrl& url) {
            pages.push_back(url);
            return true;
        });
        // 600'000 ms is the ten-minute limit, long enough that only the cancel ends the wait; 50
        // ms lets the limit run out while runTask waits.
        auth.setSignInTimeout(std::chrono::milliseconds(cancel ? 600'000 : 50));
        // An earlier error stays as it was.
        EXPECT_FALSE(runTask(auth.deleteAccount()));
        const QString earlier = auth.lastError();
        ASSERT_FALSE(earlier.isEmpty());

        QCoro::Task<> signingIn = auth.signIn(QStringLiteral("google"));
        EXPECT_TRUE(auth.isBusy());
        if (cancel)
            auth.cancelSignIn();
        runTask(std::move(signingIn));

        EXPECT_FALSE(auth.isBusy());
        EXPECT_EQ(auth.lastError(), earlier);
        EXPECT_EQ(auth.account(), AccountKind::anonymous());

        // The page's answer arriving afterwards finds no sign-in: its verifier is gone.
        ASSERT_EQ(pages.size(), 1u);
        // The late callback is still accepted as an auth callback and sets a new error, but it
        // never reaches the token exchange.
        EXPECT_TRUE(runTask(auth.handleCallbackURL(browse(pages.front()))));
        EXPECT_EQ(auth.account(), AccountKind::anonymous());
        EXPECT_NE(auth.lastError(), earlier);
        EXPECT_FALSE(auth.isBusy());
        EXPECT_TRUE(server.requests(Call::authTokenPKCE).empty());
    }
}

TEST_F(AccountTest, OnlyAuthCallbacksAreTakenAndOthersChangeNothing)
{
    runTask(service->restoreSession());
    QCoro::Task<> signingIn = service->signIn(QStringLiteral("google"));
    ASSERT_EQ(opened.size(), 1u);
    const QUrl callback = browse(opened.front());
    const QString code = QUrlQuery(callback).queryItemValue(QStringLiteral("code"));

    for (const QString& other :
        {QStringLiteral("meravox://settings?code=") + code, QStringLiteral("meravox://auth-callbacks?code=") + code,
            QStringLiteral("https://auth-callback/?code=") + code,
            QStringLiteral("meravox:auth-callback?code=") + code}) {
        SCOPED_TRACE(other.toStdString());
        // No error change may be signalled for a URL the service refuses.
        QSignalSpy changes(service.get(), &AuthService::lastErrorChanged);
        EXPECT_FALSE(runTask(service->handleCallbackURL(QUrl(other))));
        EXPECT_TRUE(service->isBusy());
        EXPECT_EQ(changes.count(), 0);
        EXPECT_TRUE(backend.requests(Call::authTokenPKCE).empty());
    }

    // The sign-in still waits for its own callback.
    EXPECT_TRUE(runTask(service->handleCallbackURL(callback)));
    runTask(std::move(signingIn));
    EXPECT_EQ(service->account(), AccountKind::google());
}

TEST_F(AccountTest, RefusedOrBrokenCallbackShowsWhy)
{
    struct Case {
        const char* name;
        QString callback; // %1: the code the page granted
        QString error;
    };
    const Case cases[] = {
        {"refused in the query",
            QStringLiteral("meravox://auth-callback?error=access_denied&error_description=The+user+denied+access"),
            QStringLiteral("The user denied access")},
        {"refused in the fragment",
            QStringLiteral("meravox://auth-callback#error=server_error&error_description=Provider%20down"),
            QStringLiteral("Provider down")},
        {"unknown code", QStringLiteral("meravox://auth-callback?code=not-%1"),
            QStringLiteral("invalid flow state, no valid flow state found")},
        {"no code", QStringLiteral("meravox://auth-callback?state=x"),
            QStringLiteral("The sign-in page sent back an incomplete answer.")},
    };
    runTask(service->restoreSession());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that the page of this case is always opened.front().
        opened.clear();
        QCoro::Task<> signingIn = service->signIn(QStringLiteral("google"));
        ASSERT_EQ(opened.size(), 1u);
        const QString code = QUrlQuery(browse(opened.front())).queryItemValue(QStringLiteral("code"));
        // Cases with %1 get the granted code put in; "unknown code" then sends not-<code>, which
        // the fake service refuses with the message expected.
        EXPECT_TRUE(runTask(service->handleCallbackURL(
            QUrl(c.callback.contains(QStringLiteral("%1")) ? c.callback.arg(code) : c.callback))));
        runTask(std::move(signingIn));
        EXPECT_EQ(service->lastError(), c.error);
        EXPECT_FALSE(service->isBusy());
        EXPECT_EQ(service->account(), AccountKind::anonymous());
    }
}

TEST_F(AccountTest, NewSignInReplacesTheWaitingOne)
{
    runTask(service->restoreSession());
    QCoro::Task<> first = service->signIn(QStringLiteral("apple"));
    QCoro::Task<> second = service->signIn(QStringLiteral("google"));
    // Starting the second sign-in ends the first, so running the first task returns without a
    // callback.
    runTask(std::move(first));
    // The replaced sign-in ended quietly; the new one still owns the busy state.
    EXPECT_TRUE(service->isBusy());
    EXPECT_TRUE(service->lastError().isEmpty());

    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(runTask(service->handleCallbackURL(browse(opened[1]))));
    runTask(std::move(second));
    EXPECT_EQ(service->account(), AccountKind::google());
    EXPECT_FALSE(service->isBusy());
}

TEST_F(AccountTest, SignInWithoutBrowserSaysSo)
{
    // An opener that reports failure ends the sign-in at once, so the task can be run without a
    // callback.
    service->setBrowserOpener([](const QUrl&) { return false; });
    runTask(service->signIn(QStringLiteral("google")));
    EXPECT_EQ(service->lastError(), QStringLiteral("Couldn't open the web browser for sign-in."));
    EXPECT_FALSE(service->isBusy());
}
