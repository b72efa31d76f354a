// The Account tab over the real account service and the fake backend on loopback.
#include "CloudTestFixture.h"
#include "ExternalTool.h"
#include "PrivateKeyring.h"
#include "RunTask.h"
#include "TestHome.h"

#include "app/core/AppState.h"
#include "app/core/QuotaModel.h"
#include "app/history/TranscriptionHistory.h"
#include "app/ui/account/AccountTexts.h"
#include "app/ui/account/AccountView.h"
#include "app/ui/account/BusySpinner.h"
#include "app/ui/popover/QuotaChip.h"
#include "cloud/auth/AuthService.h"
#include "cloud/auth/SessionStore.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/QuotaSnapshot.h"
#include "kit/store/SharedStore.h"
#include "platform/FakePlatform.h"
#include "platform/FakeRecorder.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using Call = FakeBackend::Call;
using Reply = FakeBackend::Reply;

namespace {

// What a browser does with the sign-in page: the fake service grants at once and redirects to
// the callback link, which the desktop then hands to Meravox.
QUrl followAuthorizeRedirect(const QUrl& page)
{
    // Runs one GET for the sign-in page and returns the Location header of its reply, which holds
    // the callback link. The reply is owned by the unique_ptr, so it is deleted when the coroutine
    // finishes. The manager is local and lives until the lambda's coroutine ends.
    auto fetch = [](QUrl url) -> QCoro::Task<QUrl> {
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        // Manual redirects stop Qt from following the redirect itself. The reply then ends at the
        // redirect, and its Location header is still there to read.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        co_await reply.get();
        // The header is read as raw bytes and parsed with fromEncoded, so the callback's query
        // comes back exactly as the fake service encoded it.
        co_return QUrl::fromEncoded(reply->rawHeader("Location"));
    };
    return runTask(fetch(page));
}

// No secret service on the bus: the session stays in the store's memory.
void isolateFromDesktopKeyring()
{
    // Points the session bus at a socket under the test home that nothing listens on. No secret
    // service can answer, so the session store keeps the session in memory, and the view must
    // treat this as "no keyring" rather than "locked keyring".
    const QByteArray address = "unix:path=" + QFile::encodeName(TestHome::path()) + "/no-bus";
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
}

} // namespace

class AccountViewTest : public CloudTest {
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        // Runs before the session store and service are built, so any bus connection they make
        // afterwards sees the dead address.
        isolateFromDesktopKeyring();
        // The fixture takes the fake platform out of the factory and keeps ownership, while
        // AppState only gets the raw pointer. platform is declared before state, so it is
        // destroyed after state.
        platform = std::move(fakes.platform);
        AppState::Collaborators c;
        c.platform = platform.get();
        c.recorder = std::make_unique<FakeRecorder>();
        c.history = std::make_unique<TranscriptionHistory>();
        c.observeWake = false;
        c.relaunch = [] { return false; };
        state = std::make_unique<AppState>(std::move(c));
        service = std::make_unique<AuthService>(std::make_shared<SessionStore>());
        // Records each URL the service asks to open and reports success, so no real browser
        // starts. The tests read the sign-in link from opened.
        service->setBrowserOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        // The view holds the service and the quota model of state, which is why TearDown destroys
        // the view first.
        view = std::make_unique<AccountView>(*service, state->quota());
        view->resize(700, 600);
        view->show();
    }

    // The order matters: the view goes first because it refers to service and to state's quota
    // model, and the service goes before state. Only then does the base fixture shut the backend
    // down.
    void TearDown() override
    {
        view.reset();
        service.reset();
        state.reset();
        CloudTest::TearDown();
    }

    // Keeps the event loop running for up to 10 s until the service stops being busy. It returns
    // false on timeout, so ASSERT_TRUE ends the test instead of checking a half-finished state.
    bool waitUntilIdle()
    {
        return QTest::qWaitFor([this] { return !service->isBusy(); }, 10000);
    }

    // Supplies the fake platform. Its platform member is moved out in SetUp, so this object must
    // not be used for it afterwards.
    FakePlatform fakes;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<AppState> state;
    std::unique_ptr<AuthService> service;
    std::unique_ptr<AccountView> view;
    // Every link the service tried to open in a browser, in order.
    std::vector<QUrl> opened;
};

TEST(AccountTexts, LinesFromAccountAndAllowance)
{
    // The language is a process-wide singleton, so it is pinned to English before comparing
    // English texts.
    InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(AccountTexts::accountLine(AccountKind::google(), QStringLiteral("a@example.com")),
        QStringLiteral("a@example.com"));
    EXPECT_EQ(AccountTexts::accountLine(AccountKind::apple(), {}), QStringLiteral("Signed in with Apple"));
    EXPECT_EQ(AccountTexts::accountLine(AccountKind::google(), {}), QStringLiteral("Signed in with Google"));
    EXPECT_EQ(
        AccountTexts::accountLine(AccountKind::fromOther(QStringLiteral("github")), {}), QStringLiteral("github"));
    EXPECT_EQ(AccountTexts::accountLine(AccountKind::anonymous(), {}), QStringLiteral("No account"));

    // Pairs a credit in seconds with the expected line. nullopt means no credit line is shown.
    struct Credit {
        qint64 seconds;
        std::optional<QString> line;
    };
    // Worked cases: 3659 s gives "1 h" because the leftover 59 s are dropped once there are hours.
    // 3661 s gives "1 h 1 m". Seconds appear only under a minute (59 gives "59 s", 60 gives "1
    // m"). Zero or negative credit gives no line.
    const Credit credits[] = {
        {3600, QStringLiteral("Hours: 1 h left")},
        {3659, QStringLiteral("Hours: 1 h left")},
        {3661, QStringLiteral("Hours: 1 h 1 m left")},
        {7320, QStringLiteral("Hours: 2 h 2 m left")},
        {59, QStringLiteral("Hours: 59 s left")},
        {60, QStringLiteral("Hours: 1 m left")},
        {3599, QStringLiteral("Hours: 59 m left")},
        {1, QStringLiteral("Hours: 1 s left")},
        {0, std::nullopt},
        {-30, std::nullopt},
    };
    for (const Credit& c : credits)
        EXPECT_EQ(AccountTexts::creditLine(c.seconds), c.line) << c.seconds;
    // A negative duration is shown as zero seconds, not with a minus sign.
    EXPECT_EQ(AccountTexts::duration(-5), QStringLiteral("0 s"));
}

// Each row stores a snapshot (or none) and reads what the page and the popover's chip show.
TEST_F(AccountViewTest, PlanRemainingAndCreditFollowTheStoredAllowance)
{
    // Each row holds the values to store (tier, limit, remaining, credit, whether the timestamp is
    // a day old) and what the page and the chip should then show. An empty optional line means
    // that label must be hidden.
    struct Row {
        const char* name;
        std::optional<QString> tier;
        std::optional<qint64> limit;
        std::optional<qint64> remaining;
        qint64 credit;
        bool yesterday;
        QString plan;
        std::optional<QString> remainingLine;
        std::optional<QString> creditLine;
        bool chip;
    };
    const std::optional<QString> none;
    // Worked rounding: a 180 s limit shows as 3 min/day. 89 s gives 1 and 90 s gives 2, so the
    // daily limit rounds half up, and a 20 s limit still shows 1 min. Remaining time is cut down:
    // 150 s gives 2 min and 20 s gives 0 min. An unknown tier such as gold is shown as the free
    // plan. A day-old snapshot hides the remaining line and the chip but keeps the credit line.
    const Row rows[] = {
        {"nothing stored", none, {}, {}, 0, false, "Free plan · 3 min/day", {}, {}, false},
        {"free with limit", "free", 180, 150, 0, false, "Free plan · 3 min/day",
            "2 min left today · resets at midnight", {}, true},
        {"89 s rounds down", "free", 89, 89, 0, false, "Free plan · 1 min/day", "1 min left today · resets at midnight",
            {}, true},
        {"90 s rounds up", "free", 90, 0, 0, false, "Free plan · 2 min/day", "0 min left today · resets at midnight",
            {}, true},
        {"limit under a minute", "free", 20, 20, 0, false, "Free plan · 1 min/day",
            "0 min left today · resets at midnight", {}, true},
        {"beta with credit", "beta", 3600, 2520, 5400, false, "Beta access · 60 min/day",
            "42 min left today · resets at midnight", "Hours: 1 h 30 m left", true},
        {"pro without limit", "pro", {}, {}, 0, false, "Pro", {}, {}, false},
        {"unlimited without limit", "unlimited", {}, 500, 0, false, "Unlimited", {}, {}, true},
        {"account tier", "account", {}, {}, 0, false, "Free plan · with account · 7 min/day", {}, {}, false},
        {"unknown tier", "gold", 600, 600, 0, false, "Free plan · 10 min/day", "10 min left today · resets at midnight",
            {}, true},
        {"yesterday's snapshot", "free", 180, 150, 3661, true, "Free plan · 3 min/day", {}, "Hours: 1 h 1 m left",
            false},
    };
    // The chip is built on the same quota model as the view, so one reload updates both.
    QuotaChip chip(state->quota());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        using namespace SharedStore::Key;
        // Every quota key is cleared first, so no row sees values left over from the row before.
        SharedStore::remove(quotaTier);
        SharedStore::remove(quotaLimitSeconds);
        SharedStore::remove(quotaRemainingSeconds);
        SharedStore::remove(quotaBestAllowed);
        SharedStore::remove(quotaCreditSeconds);
        SharedStore::remove(quotaUpdatedAt);
        // A snapshot is stored only when the row has some value. A credit of 0 counts as no credit
        // and is passed to merge as absent.
        if (row.tier || row.limit || row.remaining || row.credit) {
            // For the "yesterday" row the timestamp is moved back one day, which makes the model
            // treat the daily figures as stale.
            const QDateTime when = QDateTime::currentDateTime().addDays(row.yesterday ? -1 : 0);
            QuotaSnapshot::merge(row.tier, row.limit, row.remaining, std::nullopt,
                row.credit ? std::optional<qint64>(row.credit) : std::nullopt, when);
        }
        // The model rereads the store, and the view and chip update from it within this call,
        // since the checks follow at once.
        state->quota().reload();

        // No session is restored in this test, so the account line stays at its anonymous text in
        // every row.
        EXPECT_EQ(view->accountLabel()->text(), QStringLiteral("No account"));
        EXPECT_EQ(view->planLabel()->text(), row.plan);
        EXPECT_EQ(view->remainingLabel()->isVisibleTo(view.get()), row.remainingLine.has_value());
        if (row.remainingLine) {
            EXPECT_EQ(view->remainingLabel()->text(), *row.remainingLine);
        }
        EXPECT_EQ(view->creditLabel()->isVisibleTo(view.get()), row.creditLine.has_value());
        if (row.creditLine) {
            EXPECT_EQ(view->creditLabel()->text(), *row.creditLine);
        }
        // The chip is never shown as a window, so isHidden (explicit hiding) is checked rather
        // than visibility.
        EXPECT_EQ(!chip.isHidden(), row.chip);
    }
}

TEST_F(AccountViewTest, SignsInThroughTheBrowserThenSignsOut)
{
    // The store is empty, so restoring leaves the view anonymous.
    runTask(service->restoreSession());
    EXPECT_EQ(view->accountLabel()->text(), QStringLiteral("No account"));
    // No secret service at all is not a locked keyring: there is nothing to unlock.
    EXPECT_FALSE(view->keyringRow()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->signInBlock()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->signedInBlock()->isVisibleTo(view.get()));
    // The fake backend will grant this Google user as soon as its authorize page is fetched.
    backend.setOAuthUser(FakeBackend::authUser(QStringLiteral("google"), QStringLiteral("abebe@example.com")));

    // The click starts sign-in, so exactly one authorize link must reach the browser opener, and
    // it must carry provider=google.
    view->googleButton()->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(QUrlQuery(opened.front()).queryItemValue(QStringLiteral("provider")), QStringLiteral("google"));
    // Waiting for the browser: the buttons rest, the page says so and offers Cancel.
    EXPECT_FALSE(view->googleButton()->isEnabled());
    EXPECT_FALSE(view->appleButton()->isEnabled());
    EXPECT_TRUE(view->waitingRow()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->spinner()->isVisibleTo(view.get()));

    // The link comes back as the single-instance service hands it over.
    runTask(service->handleCallbackURL(followAuthorizeRedirect(opened.front())));
    // The service may still be busy after the callback task returns, so the test waits until it is
    // idle before reading labels.
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(view->accountLabel()->text(), QStringLiteral("abebe@example.com"));
    // Once signed in, the plan line shows the account tier text, the same text as the "account
    // tier" row in the table test.
    EXPECT_EQ(view->planLabel()->text(), QStringLiteral("Free plan · with account · 7 min/day"));
    EXPECT_FALSE(view->signInBlock()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->signedInBlock()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->waitingRow()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->spinner()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->errorLabel()->isVisibleTo(view.get()));

    // Signing out must send exactly one logout request to the backend and return the view to the
    // anonymous layout.
    view->signOutButton()->click();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(view->accountLabel()->text(), QStringLiteral("No account"));
    EXPECT_TRUE(view->signInBlock()->isVisibleTo(view.get()));
    EXPECT_EQ(backend.requests(Call::authLogout).size(), 1u);
}

TEST_F(AccountViewTest, CancelEndsTheWaitWithoutAnError)
{
    runTask(service->restoreSession());
    // Apple is used here, but the waiting state and Cancel are shared with the Google flow.
    view->appleButton()->click();
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_TRUE(view->cancelButton()->isVisible());
    view->cancelButton()->click();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(view->appleButton()->isEnabled());
    EXPECT_FALSE(view->waitingRow()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->errorLabel()->isVisibleTo(view.get()));
    EXPECT_EQ(view->accountLabel()->text(), QStringLiteral("No account"));
    // After Cancel no token exchange was ever requested, so a late callback has nothing to
    // complete.
    EXPECT_TRUE(backend.requests(Call::authTokenPKCE).empty());
}

TEST_F(AccountViewTest, DeletionFailureKeepsTheUserSignedInWithTheRedText)
{
    // The backend issues a real session for this user, and it is saved into a fresh store so that
    // restoring finds a signed-in account.
    const QJsonObject session
        = backend.issueAuthSession(FakeBackend::authUser(QStringLiteral("apple"), QStringLiteral("almaz@example.com")));
    auto store = std::make_shared<SessionStore>();
    runTask(store->save(QJsonDocument(session).toJson(QJsonDocument::Compact)));
    // The old view refers to the service being replaced, so it is destroyed before the new service
    // takes its place.
    view.reset();
    service = std::make_unique<AuthService>(store);
    view = std::make_unique<AccountView>(*service, state->quota());
    view->show();
    runTask(service->restoreSession());
    ASSERT_EQ(view->accountLabel()->text(), QStringLiteral("almaz@example.com"));

    // The next delete request fails with 500. While it runs, the delete button is disabled so it
    // can't be sent twice.
    backend.setReply(Call::deleteAccount, Reply::json(500, {}));
    view->deleteButton()->click();
    EXPECT_FALSE(view->deleteButton()->isEnabled());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(view->accountLabel()->text(), QStringLiteral("almaz@example.com"));
    EXPECT_TRUE(view->signedInBlock()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->errorLabel()->isVisibleTo(view.get()));
    EXPECT_EQ(view->errorLabel()->text(), QStringLiteral("Couldn't delete account yet. Try again later."));
    // The error text is drawn in red through the label's palette, with RGB 229, 72, 77.
    EXPECT_EQ(view->errorLabel()->palette().color(QPalette::WindowText), QColor(229, 72, 77));

    // The retry succeeds and signs the user out, which clears the error. That makes two delete
    // requests in total.
    backend.setReply(Call::deleteAccount, Reply::json(200, {}));
    view->deleteButton()->click();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(view->accountLabel()->text(), QStringLiteral("No account"));
    EXPECT_FALSE(view->errorLabel()->isVisibleTo(view.get()));
    EXPECT_EQ(backend.requests(Call::deleteAccount).size(), 2u);
}

TEST_F(AccountViewTest, RelabelsOnALanguageSwitch)
{
    // The labels must change in place on the language signal, without rebuilding the view. The
    // test switches back to English so later tests see English texts.
    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    EXPECT_EQ(view->accountLabel()->text(), QStringLiteral("መለያ የለም"));
    EXPECT_EQ(view->planLabel()->text(), QStringLiteral("ነጻ እቅድ · በቀን 3 ደቂቃ"));
    EXPECT_EQ(view->googleButton()->text(), QStringLiteral("በ Google ይቀጥሉ"));
    InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(view->googleButton()->text(), QStringLiteral("Continue with Google"));
}

// A keyring that would prompt: the page says the sign-in is not kept, in either language, and its
// button is the one way the keyring's prompt comes up.
TEST_F(AccountViewTest, ALockedKeyringIsExplainedWithAWayToUnlockIt)
{
    REQUIRE_TEST_TOOLS(PrivateKeyring::missing());
    PrivateKeyring keyring;
    // The keyring starts with no collection, which the service reports as locked. Unlocking then
    // has to create one, hence the CreateCollection call checked at the end.
    ASSERT_TRUE(keyring.start(PrivateKeyring::Collection::none));
    // Before restoreSession runs, the view has not looked at the keyring, so the row is hidden.
    EXPECT_FALSE(view->keyringRow()->isVisibleTo(view.get()));
    runTask(service->restoreSession());
    ASSERT_TRUE(service->isKeyringLocked());
    EXPECT_TRUE(view->keyringRow()->isVisibleTo(view.get()));
    EXPECT_EQ(view->keyringLabel()->text(),
        QStringLiteral("Your sign-in isn't kept between runs: the system keyring is locked."));
    EXPECT_EQ(view->unlockKeyringButton()->text(), QStringLiteral("Unlock keyring…"));
    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    EXPECT_EQ(
        view->keyringLabel()->text(), QStringLiteral("መግባትዎ ለሚቀጥለው ጊዜ አይቀመጥም፤ የስርዓቱ የሚስጥር ቁልፍ ማስቀመጫ (keyring) ተቆልፏል።"));
    EXPECT_EQ(view->unlockKeyringButton()->text(), QStringLiteral("የቁልፍ ማስቀመጫውን ይክፈቱ…"));
    // The language is set back to English so later tests, which compare English texts, are not
    // affected.
    InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));

    // Showing the page again looks without prompting.
    view->hide();
    view->show();
    // Gives the check that runs on show time to happen, so the next line can prove that showing
    // never asks for a prompt.
    QTest::qWait(200);
    EXPECT_FALSE(keyring.calls().contains(QStringLiteral("Prompt")));
    view->unlockKeyringButton()->click();
    // On failure the message lists every call the keyring saw.
    EXPECT_TRUE(keyring.waitForCall(QStringLiteral("Prompt"))) << keyring.calls().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(keyring.calls().contains(QStringLiteral("CreateCollection")));
}
