/*
 * Runs the update check end to end against a local FeedServer that serves a feed and its detached
 * signature, so each test decides exactly which bytes, signature and HTTP status the check sees.
 * The fixture's check() builds a source from that server's address and public key and runs
 * UpdateCheck::run to completion with runTask. The tests cover version comparison, the ways a feed
 * can fail to be trusted, missing or broken keys, a server that never answers, and how settings
 * may override the built-in source.
 */
#include "app/updates/UpdateCheck.h"
#include "FeedServer.h"
#include "LogCapture.h"
#include "RunTask.h"
#include "kit/store/SharedStore.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Dereferences without a check, so it takes only literals the tests know are valid versions.
AppVersion v(const char* text)
{
    return *AppVersion::parse(QString::fromLatin1(text));
}

class UpdateCheckTest : public ::testing::Test {
protected:
    FeedServer server;

    UpdateCheck::Source source() const { return {server.feedURL(), server.publicKey()}; }
    // The 10-second default keeps ordinary cases far from a timeout; the hanging-server test
    // passes a shorter one.
    Result<UpdateCheckResult, UpdateError> check(const char* current, std::chrono::milliseconds timeout = 10s)
    {
        return runTask(UpdateCheck::run(source(), v(current), timeout));
    }
};

TEST_F(UpdateCheckTest, ComparesTheSignedFeedWithOurVersion)
{
    // The releases are listed out of order, so the latest has to be found by comparison, not by
    // position.
    server.publish(FeedServer::feed({{QStringLiteral("1.1.0")}, {QStringLiteral("1.2.0")}, {QStringLiteral("1.0.0")}}));
    struct Case {
        const char* current;
        bool available;
    };
    // latest is reported for every current version, but available is set only when latest is
    // strictly above it: 1.2.0 (equal) and 1.3.0 (newer) both get none.
    for (const Case& c : {Case {"1.0.0", true}, Case {"1.1.9", true}, Case {"1.2.0", false}, Case {"1.3.0", false}}) {
        const auto result = check(c.current);
        ASSERT_TRUE(result.ok()) << c.current << ": " << qPrintable(result.error().description());
        ASSERT_TRUE(result->latest);
        EXPECT_EQ(result->latest->version.toString(), QStringLiteral("1.2.0"));
        EXPECT_EQ(bool(result->available), c.available) << c.current;
        if (result->available) {
            EXPECT_EQ(result->available->page, QUrl(QStringLiteral("https://example.org/releases/1.2.0")));
            EXPECT_EQ(result->available->notesAmharic, QStringLiteral("የ1.2.0 ማስታወሻ"));
        }
    }
}

TEST_F(UpdateCheckTest, IgnoresAFeedItCannotTrust)
{
    const QByteArray feed = FeedServer::feed({{QStringLiteral("9.0.0")}});
    FeedServer stranger;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        UpdateError::Kind kind;
    };
    const Case cases[] = {
        {"no signature",
            [&] {
                // setFeedOnly swaps the served feed without signing it again, while publish signs
                // it as well; the cases mix the two so that feed and signature no longer match.
                server.setFeedOnly(feed);
                server.setSignature(std::nullopt);
            },
            UpdateError::Kind::unsigned_},
        {"signed by another key",
            [&] {
                server.setFeedOnly(feed);
                server.setSignature(stranger.sign(feed));
            },
            UpdateError::Kind::badSignature},
        {"truncated after signing",
            [&] {
                // Signed as published, then served cut to half its size, so the earlier signature
                // cannot match.
                server.publish(feed);
                server.setFeedOnly(feed.left(feed.size() / 2));
            },
            UpdateError::Kind::badSignature},
        {"one byte changed",
            [&] {
                server.publish(feed);
                QByteArray changed = feed;
                changed.replace("9.0.0", "9.0.1");
                server.setFeedOnly(changed);
            },
            UpdateError::Kind::badSignature},
        {"signature not base64",
            [&] {
                server.setFeedOnly(feed);
                server.setSignature("not a signature!\n");
            },
            UpdateError::Kind::badSignature},
        {"signature of the wrong length",
            [&] {
                server.setFeedOnly(feed);
                // Forty-eight 'A' characters are valid base64, but they decode to 36 bytes, which
                // the check refuses as a signature.
                server.setSignature(QByteArray(48, 'A'));
            },
            UpdateError::Kind::badSignature},
        {"signed but not a feed", [&] { server.publish("{\"releases\": [{\"version\": "); },
            UpdateError::Kind::malformedFeed},
        {"feed missing",
            [&] {
                server.publish(feed);
                server.setFeedStatus(404);
            },
            UpdateError::Kind::httpStatus},
    };
    for (const Case& c : cases) {
        // The status is reset each round, so no case inherits another case's HTTP status.
        server.setFeedStatus(0);
        c.arrange();
        // Created per case, so the count below sees only the log lines of this one check.
        LogCapture log;
        const auto result = check("1.0.0");
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error().kind, c.kind) << c.name;
        EXPECT_FALSE(result.error().description().isEmpty());
        // Each signature problem must be logged exactly once as ignored; the other kinds are not
        // checked for a log line.
        if (c.kind == UpdateError::Kind::badSignature || c.kind == UpdateError::Kind::unsigned_) {
            EXPECT_EQ(log.lines().filter(QStringLiteral("ignored")).size(), 1) << c.name;
        }
    }
    // The HTTP status is carried on the error, so callers can report the code itself.
    server.setFeedStatus(404);
    EXPECT_EQ(check("1.0.0").error().status, 404);
}

TEST_F(UpdateCheckTest, RefusesAMissingOrBrokenKey)
{
    server.publish(FeedServer::feed({{QStringLiteral("2.0")}}));
    struct Case {
        QByteArray key;
        UpdateError::Kind kind;
    };
    // An empty key means not configured; text that is not a key, or a key cut to 40 bytes, means a
    // bad key.
    for (const Case& c : {Case {QByteArray(), UpdateError::Kind::notConfigured},
             Case {QByteArray("abc"), UpdateError::Kind::badPublicKey},
             Case {server.publicKey().left(40), UpdateError::Kind::badPublicKey}}) {
        const auto result = runTask(UpdateCheck::run({server.feedURL(), c.key}, v("1.0"), 5s));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().kind, c.kind) << c.key.constData();
    }
    // Key problems are caught before any request reaches the server.
    EXPECT_EQ(server.feedRequests(), 0);
    // A missing feed address is also reported as not configured, not as a network failure.
    const auto noFeed = runTask(UpdateCheck::run({QUrl(), server.publicKey()}, v("1.0"), 5s));
    EXPECT_EQ(noFeed.error().kind, UpdateError::Kind::notConfigured);
}

TEST_F(UpdateCheckTest, AHangingServerEndsTheCheckWithinItsTimeoutWhileTheLoopRuns)
{
    server.publish(FeedServer::feed({{QStringLiteral("2.0")}}));
    server.setHang(true);
    int ticks = 0;
    // A timer ticking every 20 ms shows the check waits without blocking: a blocking wait would
    // leave ticks near zero, while 600 ms allows about 30.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    QElapsedTimer elapsed;
    elapsed.start();
    const auto result = check("1.0", 600ms);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, UpdateError::Kind::network);
    EXPECT_EQ(result.error().network.kind, NetworkError::Kind::timedOut);
    EXPECT_EQ(server.feedRequests(), 1);
    // The server would hang until it stops; the check gave up on its own, and the event loop kept
    // running meanwhile (the timer fired).
    EXPECT_LT(elapsed.elapsed(), 10'000);
    // Together with the 10-second bound, this places the end near the 600 ms timeout: the check
    // neither gave up early nor waited for the server.
    EXPECT_GE(elapsed.elapsed(), 550);
    EXPECT_GT(ticks, 5);
}

TEST(UpdateCheckSource, SettingsOverrideTheBuildUnderTheBackendRule)
{
    // The overrides are written to the shared store that configuredSource reads; built keeps the
    // compiled-in source for comparison.
    SettingsStore& store = SharedStore::store();
    const auto built = UpdateCheck::configuredSource();
    store.setString(SharedStore::Key::updateFeedURL.key(), QStringLiteral("http://127.0.0.1:9/f.json"));
    // The spaces around the key are trimmed before use.
    store.setString(SharedStore::Key::updatePublicKey.key(), QStringLiteral(" a2V5 "));
    auto source = UpdateCheck::configuredSource();
    EXPECT_EQ(source.feedURL, QUrl(QStringLiteral("http://127.0.0.1:9/f.json")));
    EXPECT_EQ(source.publicKey, QByteArray("a2V5"));
    // Plain http off this machine could be altered on the way: the build's address stays.
    store.setString(SharedStore::Key::updateFeedURL.key(), QStringLiteral("http://example.org/f.json"));
    // Plain http is accepted for a loopback address but not for a remote host.
    EXPECT_EQ(UpdateCheck::configuredSource().feedURL, built.feedURL);

    // The signature's address adds .sig to the feed's path and keeps its query.
    EXPECT_EQ(UpdateCheck::signatureURL(QUrl(QStringLiteral("https://example.org/feed.json?channel=beta"))),
        QUrl(QStringLiteral("https://example.org/feed.json.sig?channel=beta")));
}

} // namespace
