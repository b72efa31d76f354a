/*
 * Tests the update service's scheduling and announcements by passing its outside dependencies
 * through Options: feed source, current version, clock, dictation state and notification sink. The
 * lambdas read the fixture's now and dictating fields on each call, so a test moves time or
 * toggles dictation by assigning them, and told collects each notification instead of showing it.
 * runTask drives the service's asynchronous checks to completion.
 */
#include "app/updates/UpdateService.h"
#include "FeedServer.h"
#include "RunTask.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/SharedStore.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct Notification {
    QString title;
    QString body;
    QUrl page;
};

class UpdateServiceTest : public ::testing::Test {
protected:
    FeedServer server;
    // A fixed UTC start keeps the day-based schedule independent of the real clock.
    QDateTime now = QDateTime(QDate(2027, 3, 1), QTime(9, 0), Qt::UTC);
    bool dictating = false;
    QList<Notification> told;

    void SetUp() override
    {
        InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
        // 1.0.0 and 2.0.0 sit on either side of the default current version 1.5.0, so 2.0.0 is the
        // release to announce.
        server.publish(FeedServer::feed({{QStringLiteral("1.0.0")}, {QStringLiteral("2.0.0")}}));
    }

    UpdateService::Options options(const char* current = "1.5.0")
    {
        UpdateService::Options o;
        o.source = [this] { return UpdateCheck::Source {server.feedURL(), server.publicKey()}; };
        o.current = *AppVersion::parse(QString::fromLatin1(current));
        o.timeout = 5s;
        o.isDictating = [this] { return dictating; };
        o.now = [this] { return now; };
        o.notify = [this](const QString& title, const QString& body, const QUrl& page) {
            told.append({title, body, page});
        };
        // A one-hour tick does not fire during a test, and a zero launch delay starts the launch
        // check at once.
        o.tickInterval = 1h;
        o.launchDelay = 0ms;
        return o;
    }
};

// On a first run the launch check is skipped; the 300 ms wait gives a request the time to appear
// if one were made.
TEST_F(UpdateServiceTest, LaunchChecksUnlessItIsTheFirstRun)
{
    {
        UpdateService first(options());
        first.startUpdater(true);
        QTest::qWait(300);
        EXPECT_EQ(server.feedRequests(), 0);
        EXPECT_FALSE(first.lastResult());
    }
    UpdateService later(options());
    QSignalSpy finished(&later, &UpdateService::checkFinished);
    later.startUpdater(false);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(server.feedRequests(), 1);
    ASSERT_TRUE(later.announcedRelease());
    EXPECT_EQ(later.announcedRelease()->version.toString(), QStringLiteral("2.0.0"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].title, QStringLiteral("Meravox 2.0.0 is available"));
    EXPECT_EQ(told[0].body, QStringLiteral("Notes for 2.0.0"));
    EXPECT_EQ(told[0].page, QUrl(QStringLiteral("https://example.org/releases/2.0.0")));
}

TEST_F(UpdateServiceTest, ChecksByItselfAtMostDailyAndNeverWhileDictating)
{
    UpdateService service(options());
    struct Step {
        const char* what;
        qint64 hoursLater;
        bool dictating;
        bool automatic;
        bool checks;
    };
    // A check is due 24 hours after the last one: not at 1 h, but at 25 h unless dictating. With
    // the setting off nothing runs; on again at 60 h, 35 hours have passed, so it checks. A clock
    // set back a week also makes a check due instead of waiting for that time to return.
    const Step steps[] = {
        {"first check", 0, false, true, true},
        {"an hour later", 1, false, true, false},
        {"a day later, dictating", 25, true, true, false},
        {"a day later", 25, false, true, true},
        {"setting off", 60, false, false, false},
        {"setting back on", 60, false, true, true},
        {"clock set back a week", -24 * 7, false, true, true},
    };
    const QDateTime start = now;
    int requests = 0;
    for (const Step& step : steps) {
        now = start.addSecs(step.hoursLater * 3600);
        dictating = step.dictating;
        service.setAutomaticallyChecksForUpdates(step.automatic);
        EXPECT_EQ(runTask(service.checkIfDue()), step.checks) << step.what;
        requests += step.checks ? 1 : 0;
        EXPECT_EQ(server.feedRequests(), requests) << step.what;
    }
    // Each version is announced once by the automatic checks.
    EXPECT_EQ(told.size(), 1);
    // The setting lives in the shared store, default on.
    EXPECT_EQ(SharedStore::store().boolValue(SharedStore::Key::autoUpdateCheck.key()), true);
}

// After a 503 no notification is shown; the check is not due 30 minutes later but is at 75
// minutes, well within the day.
TEST_F(UpdateServiceTest, AFailedAutomaticCheckIsQuietAndTriesAgainWithinTheDay)
{
    server.setFeedStatus(503);
    UpdateService service(options());
    EXPECT_TRUE(runTask(service.checkIfDue()));
    ASSERT_TRUE(service.lastResult());
    EXPECT_FALSE(service.lastResult()->ok());
    EXPECT_TRUE(told.isEmpty());
    now = now.addSecs(30 * 60);
    EXPECT_FALSE(runTask(service.checkIfDue()));
    server.setFeedStatus(0);
    now = now.addSecs(45 * 60);
    EXPECT_TRUE(runTask(service.checkIfDue()));
    EXPECT_TRUE(service.announcedRelease());
    EXPECT_EQ(told.size(), 1);
}

TEST_F(UpdateServiceTest, UserChecksAlwaysAnswer)
{
    struct Case {
        const char* current;
        int feedStatus;
        QString title;
    };
    const Case cases[] = {
        {"1.5.0", 0, QStringLiteral("Meravox 2.0.0 is available")},
        // Asked again: told again, unlike the automatic checks.
        {"1.5.0", 0, QStringLiteral("Meravox 2.0.0 is available")},
        {"2.0.0", 0, QStringLiteral("Meravox is up to date")},
        {"1.5.0", 500, QStringLiteral("Could not check for updates")},
    };
    for (const Case& c : cases) {
        told.clear();
        server.setFeedStatus(c.feedStatus);
        UpdateService service(options(c.current));
        // canCheckNowChanged is emitted with false when the check starts and with true when it
        // ends, so two emissions are expected.
        QSignalSpy canCheck(&service, &UpdateService::canCheckNowChanged);
        EXPECT_TRUE(service.canCheckNow());
        runTask(service.checkForUpdates());
        ASSERT_EQ(told.size(), 1) << c.current;
        EXPECT_EQ(told[0].title, c.title);
        // Busy while it ran, free again after.
        ASSERT_EQ(canCheck.size(), 2);
        EXPECT_EQ(canCheck[0][0].toBool(), false);
        EXPECT_EQ(canCheck[1][0].toBool(), true);
        EXPECT_EQ(bool(service.announcedRelease()), c.title.contains(QStringLiteral("available")));
    }
    // told now holds only the last case, the HTTP 500 failure.
    EXPECT_EQ(told[0].body, QStringLiteral("The update server answered with an error (HTTP 500)."));

    // In Amharic: the notification's texts and the release notes follow the interface language.
    InterfaceLanguage::instance().setLanguage(QStringLiteral("am"));
    told.clear();
    server.setFeedStatus(0);
    UpdateService amharic(options());
    runTask(amharic.checkForUpdates());
    // English is restored at once, so tests that follow do not inherit the Amharic setting.
    InterfaceLanguage::instance().setLanguage(QStringLiteral("en"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].title, QStringLiteral("Meravox 2.0.0 ወጥቷል"));
    EXPECT_EQ(told[0].body, QStringLiteral("የ2.0.0 ማስታወሻ"));
}

TEST_F(UpdateServiceTest, OneCheckAtATimeAndNoneWithoutAFeed)
{
    // The hanging server holds the first check open, so the second request can be seen to be
    // refused.
    server.setHang(true);
    UpdateService service(options());
    auto first = service.checkForUpdates();
    EXPECT_TRUE(service.isChecking());
    EXPECT_FALSE(service.canCheckNow());
    // Waiting until the request reaches the server makes sure the first check is really under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.feedRequests() == 1; }, 10000));
    runTask(service.checkForUpdates()); // refused at once: one is running
    QTest::qWait(100);
    EXPECT_EQ(server.feedRequests(), 1);
    server.setHang(false);
    // Ending the hang lets the held first check finish and announce 2.0.0.
    runTask(std::move(first));
    EXPECT_TRUE(service.announcedRelease());
    EXPECT_TRUE(service.canCheckNow());

    UpdateService::Options unconfigured = options();
    // An empty Source, with neither a feed address nor a key.
    unconfigured.source = [] { return UpdateCheck::Source {}; };
    UpdateService none(std::move(unconfigured));
    EXPECT_FALSE(none.isConfigured());
    // The automatic path stays silent without a feed.
    EXPECT_FALSE(runTask(none.checkIfDue()));
    // Asked by the user, it says why nothing can be checked rather than staying silent.
    told.clear();
    EXPECT_TRUE(none.canCheckNow());
    runTask(none.checkForUpdates());
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].body, QStringLiteral("Updates are not set up in this build of Meravox."));
}

} // namespace
