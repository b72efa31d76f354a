/*
 * Exercises the backend's single HTTP send against a fake server. Every HTTP status, errors
 * included, comes back as an ok reply that carries its body, while failures below HTTP become
 * network error kinds. The tests cover an inactivity timeout, a dropped connection, a stopped
 * server, a dripping reply cut off by the overall deadline, the cap on reply size, and refusal to
 * send when no usable URL and key are configured. Each test uses the fixture's fake backend and
 * proxy, and post wraps one request built with a chosen timeout.
 */
#include "cloud/Backend.h"
#include "CloudTestFixture.h"
#include "RunTask.h"
#include "cloud/RetryPolicy.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using Call = FakeBackend::Call;

namespace {

// Sends an empty JSON object with POST and blocks until the task ends; timeoutSeconds goes to the
// request builder as its limit, so each test sets the timeout it needs.
Result<BackendReply, NetworkError> post(const QUrl& url, double timeoutSeconds)
{
    return runTask(Backend::send(Backend::request(url, timeoutSeconds), "POST", "{}"));
}

} // namespace

using CloudBackend = CloudTest;

// A 503 must arrive as ok with its status and body rather than as an error, leaving callers to
// judge the status; the path check shows that functionURL maps a name to /functions/v1/<name>.
TEST_F(CloudBackend, EveryHttpStatusIsAReplyWithItsBody)
{
    backend.setReply(Call::correct, FakeBackend::Reply::raw(503, "busy"));
    const auto reply = post(Backend::functionURL(QStringLiteral("correct")), 5);
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply->status, 503);
    EXPECT_EQ(reply->body, "busy");
    ASSERT_EQ(backend.requests(Call::correct).size(), 1u);
    EXPECT_EQ(backend.requests(Call::correct)[0].path, QStringLiteral("/functions/v1/correct"));
}

TEST_F(CloudBackend, FailuresBelowHttpMapToTheirKinds)
{
    // A timeout: the server answers only after the client's inactivity limit.
    auto slow = FakeBackend::Reply::json(200, {});
    // A 3 s delay against a 0.3 s limit, so the timer expires well before any byte arrives.
    slow.delay = 3s;
    backend.setReply(Call::correct, slow);
    const auto timedOut = post(Backend::functionURL(QStringLiteral("correct")), 0.3);
    ASSERT_FALSE(timedOut.ok());
    EXPECT_EQ(timedOut.error().kind, NetworkError::Kind::timedOut);

    // Headers, then the connection closes before the body.
    backend.setReply(Call::consentEvent, FakeBackend::Reply::dropped());
    const auto lost = post(Backend::functionURL(QStringLiteral("consent-event")), 5);
    ASSERT_FALSE(lost.ok());
    EXPECT_EQ(lost.error().kind, NetworkError::Kind::networkConnectionLost);

    // Nobody listens on the port any more.
    const QUrl url = Backend::functionURL(QStringLiteral("correct"));
    // The URL is built before stopping so that it still names the port the server had.
    backend.stop();
    const auto refused = post(url, 5);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, NetworkError::Kind::cannotConnectToHost);
}

TEST_F(CloudBackend, ADrippingServerMeetsTheOverallDeadline)
{
    // One byte every 400 ms never lets the 1 s inactivity timer expire; the reply would take 12 s.
    auto drip = FakeBackend::Reply::raw(200, QByteArray(30, 'x'));
    drip.drip = 400ms;
    backend.setReply(Call::correct, drip);
    // A 1 s timeout gives a 2 s overall deadline; 30 bytes at 400 ms each would need 12 s, so the
    // deadline, not inactivity, ends this request.
    EXPECT_DOUBLE_EQ(RetryPolicy::overallDeadline(1), 2);
    const auto timedOut = post(Backend::functionURL(QStringLiteral("correct")), 1);
    ASSERT_FALSE(timedOut.ok());
    EXPECT_EQ(timedOut.error().kind, NetworkError::Kind::timedOut);
    // Which the transcription turns into its timed-out failure.
    EXPECT_TRUE(RetryPolicy::finalConversion(CloudError(timedOut.error())).proxyError());
}

TEST_F(CloudBackend, AnOversizedReplyBodyIsRefusedAsAServerFailure)
{
    // One byte over maxReplyBytes still gives an ok reply, but with tooLargeStatus and an empty
    // body; exactly maxReplyBytes passes unchanged, so the limit is inclusive.
    backend.setReply(Call::correct, FakeBackend::Reply::raw(200, QByteArray(Backend::maxReplyBytes + 1, '{')));
    const auto huge = post(Backend::functionURL(QStringLiteral("correct")), 10);
    ASSERT_TRUE(huge.ok());
    EXPECT_EQ(huge->status, Backend::tooLargeStatus);
    EXPECT_TRUE(huge->body.isEmpty());

    backend.setReply(Call::correct, FakeBackend::Reply::raw(200, QByteArray(Backend::maxReplyBytes, '{')));
    const auto largest = post(Backend::functionURL(QStringLiteral("correct")), 10);
    ASSERT_TRUE(largest.ok());
    EXPECT_EQ(largest->status, 200);
    EXPECT_EQ(largest->body.size(), Backend::maxReplyBytes);
}

TEST_F(CloudBackend, WithoutAUsableBackendNothingIsSent)
{
    // An empty URL, a plain-http URL and an ftp URL must each count as not configured.
    const char* urls[] = {"", "http://example.com", "ftp://127.0.0.1"};
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        setSetting(SharedStore::Key::backendURL, QString::fromLatin1(url));
        EXPECT_FALSE(Backend::isConfigured());
        const auto result = runTask(proxy->transcribe(tone(1)));
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().isNotConfigured());
        EXPECT_EQ(result.error().description(), QStringLiteral("No transcription service is configured."));
        // Without a backend, correct hands back its input, probeQuota gives false, and the consent
        // and performance calls still finish; the check at the end shows none of them sent
        // anything.
        EXPECT_EQ(runTask(proxy->correct(QStringLiteral("text"))), QStringLiteral("text"));
        EXPECT_FALSE(runTask(proxy->probeQuota()));
        runTask(proxy->recordConsent(true, QStringLiteral("linux")));
        runTask(proxy->reportPerformance({}));
    }
    // A URL without a key is not a backend either.
    backend.useAsBackend(QString());
    EXPECT_FALSE(Backend::isConfigured());
    EXPECT_TRUE(runTask(proxy->transcribe(tone(1))).error().isNotConfigured());
    // requests() without a call filter lists every request of every kind, so empty means nothing
    // was sent in any loop case.
    EXPECT_TRUE(backend.requests().empty());
}
