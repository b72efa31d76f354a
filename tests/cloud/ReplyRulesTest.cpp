/*
 * Drives ProxyService::transcribe against a FakeBackend to pin down how each failing or unreadable
 * reply maps to the user's error, which diagnostic line is logged, and when a request is resent. A
 * resent request carries a retry header and the same body about a second later. Only server
 * failures and lost connections are resent, and only while the attempt was quick and the job
 * young. QuotaSnapshot is read back to show that quota bodies are stored from both 429 and
 * successful replies. Some tests move MonotonicClock forward from inside a reply callback so
 * attempts and jobs look old without waiting.
 */
#include "CloudTestFixture.h"
#include "LogCapture.h"
#include "RunTask.h"

#include "kit/store/QuotaSnapshot.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace std::chrono_literals;
using Call = FakeBackend::Call;
using Reply = FakeBackend::Reply;

namespace {

// The result of one transcription together with the log lines captured while it ran.
struct Outcome {
    Result<QString, CloudError> result;
    std::string out;
};

// Runs a transcription to completion and collects every logged line that starts with the
// transcribe prefix, each followed by a newline. A case can then compare the whole output with one
// string, or with an empty one when nothing should be printed.
Outcome transcribeCapturingOutput(ProxyService& proxy, std::vector<float> samples)
{
    const LogCapture log(QStringLiteral("Meravox: transcribe "));
    auto result = runTask(proxy.transcribe(std::move(samples)));
    std::string out;
    for (const QString& line : log.lines())
        out += line.toStdString() + '\n';
    return {std::move(result), out};
}

// Builds a QJsonObject from key/value pairs in order; a repeated key keeps the later value, since
// QJsonObject::insert replaces.
QJsonObject object(std::initializer_list<QPair<QString, QJsonValue>> pairs)
{
    QJsonObject o;
    for (const auto& [k, v] : pairs)
        o.insert(k, v);
    return o;
}

} // namespace

using CloudReplyRules = CloudTest;

TEST_F(CloudReplyRules, FailureRepliesBecomeTheUsersErrorWithTheirDiagnosticLine)
{
    // One reply and what the caller must see: the error kind, the user's text, the logged lines
    // and how many requests reached the server.
    struct Case {
        const char* name;
        Reply reply;
        ProxyError::Kind kind;
        const char* text;
        const char* line; // nullptr: nothing printed
        size_t requests;
    };
    const char* capacity = "Meravox is at capacity right now. Please try again shortly.";
    const char* tooLong = "That recording is too long. Try breaking it into shorter notes.";
    const char* server = "Something went wrong on our end. Please try again shortly.";
    // The quota cases show the user text built from the body: 600 limit seconds reads as 10
    // minutes, and 90 reads as 2 minutes with 30 seconds left. A 429 with no body, or without
    // limit_seconds, is treated as capacity. Error text is matched ignoring case and logged
    // lowercased, with a newline turned into a space. Only the 500 and 502 cases are sent twice,
    // so only they log twice.
    const Case cases[] = {
        {"429 capacity", Reply::json(429, object({{"reason", "capacity"}})), ProxyError::Kind::capacity, capacity,
            "Meravox: transcribe 429 with unparsable body\n", 1},
        {"429 quota, none left",
            Reply::json(429, object({{"tier", "free"}, {"limit_seconds", 600}, {"remaining_seconds", 0}})),
            ProxyError::Kind::limitReached, "Daily free limit of 10 minutes reached. Try again tomorrow.", nullptr, 1},
        {"429 quota, some left", Reply::json(429, object({{"limit_seconds", 90}, {"remaining_seconds", 30}})),
            ProxyError::Kind::limitReached,
            "Daily free limit of 2 minutes reached for this clip. 30 seconds remain today.", nullptr, 1},
        {"429 empty", Reply::raw(429, ""), ProxyError::Kind::capacity, capacity,
            "Meravox: transcribe 429 without a quota body — treated as transient\n", 1},
        {"429 quota without limit", Reply::json(429, object({{"tier", "free"}})), ProxyError::Kind::capacity, capacity,
            "Meravox: transcribe 429 without a quota body — treated as transient\n", 1},
        {"413 mixed case", Reply::json(413, object({{"error", "Payload Too LARGE"}})), ProxyError::Kind::rejected,
            tooLong, "Meravox: transcribe 413 payload too large\n", 1},
        {"400 too long", Reply::json(400, object({{"error", "AUDIO TOO LONG"}})), ProxyError::Kind::rejected, tooLong,
            "Meravox: transcribe 400 audio too long\n", 1},
        {"400 too_large reason", Reply::json(400, object({{"reason", "too_large"}})), ProxyError::Kind::rejected,
            tooLong, "Meravox: transcribe 400 with unparsable body\n", 1},
        {"400 too short", Reply::json(400, object({{"error", "Too short"}})), ProxyError::Kind::rejected,
            "That recording was too short. Hold the button and speak for at least a second.",
            "Meravox: transcribe 400 too short\n", 1},
        {"400 missing audio", Reply::json(400, object({{"error", "Missing audio"}})), ProxyError::Kind::rejected,
            "No audio was captured. Please try again.", "Meravox: transcribe 400 missing audio\n", 1},
        {"422 other", Reply::json(422, object({{"error", "nope"}})), ProxyError::Kind::rejected,
            "That recording couldn't be transcribed. Please try again.", "Meravox: transcribe 422 nope\n", 1},
        {"503 capacity reason", Reply::json(503, object({{"error", "busy"}, {"reason", "capacity"}})),
            ProxyError::Kind::capacity, capacity, "Meravox: transcribe 503 busy\n", 1},
        {"500 not JSON", Reply::raw(500, "<html>oops</html>"), ProxyError::Kind::server, server,
            "Meravox: transcribe 500 with unparsable body\nMeravox: transcribe 500 with unparsable body\n", 2},
        {"502 error text", Reply::json(502, object({{"error", "Upstream\nfailed"}})), ProxyError::Kind::server, server,
            "Meravox: transcribe 502 upstream failed\nMeravox: transcribe 502 upstream failed\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server per case keeps replies and request counts from leaking between cases.
        FakeBackend server;
        ASSERT_TRUE(server.start());
        server.useAsBackend();
        server.setReply(Call::transcribe, c.reply);
        const Outcome o = transcribeCapturingOutput(*proxy, tone(1));
        ASSERT_FALSE(o.result.ok());
        ASSERT_NE(o.result.error().proxyError(), nullptr) << o.result.error().description().toStdString();
        EXPECT_EQ(o.result.error().proxyError()->kind, c.kind);
        EXPECT_EQ(o.result.error().description(), QString::fromUtf8(c.text));
        EXPECT_EQ(o.out, c.line ? std::string(c.line) : std::string());
        const auto sent = server.requests(Call::transcribe);
        ASSERT_EQ(sent.size(), c.requests);
        // On a resend the first request is unmarked and the second carries the retry header set to
        // 1. The second also arrives at least 0.9 s later and has an identical JSON body.
        if (sent.size() == 2) {
            EXPECT_FALSE(sent[0].hasHeader(QStringLiteral("x-mvx-retry")));
            EXPECT_EQ(sent[1].header(QStringLiteral("x-mvx-retry")), QStringLiteral("1"));
            EXPECT_GE(sent[1].receivedAt - sent[0].receivedAt, 0.9); // a coarse 1 s timer may fire 5 % early
            EXPECT_EQ(sent[1].json, sent[0].json);
        }
    }
}

// The quota in a 429 body is saved to QuotaSnapshot even though the call itself fails.
TEST_F(CloudReplyRules, A429QuotaIsStoredBeforeTheErrorReturns)
{
    backend.setReply(Call::transcribe,
        Reply::json(429, object({{"tier", "free"}, {"limit_seconds", 600}, {"remaining_seconds", 0}})));
    ASSERT_FALSE(runTask(proxy->transcribe(tone(1))).ok());
    EXPECT_EQ(QuotaSnapshot::load().tier, QStringLiteral("free"));
    EXPECT_EQ(QuotaSnapshot::load().limitSeconds, 600);
    EXPECT_EQ(QuotaSnapshot::load().remainingSeconds, 0);
}

TEST_F(CloudReplyRules, ASuccessfulReplyStoresItsQuotaAndAMalformedQuotaIsIgnored)
{
    // Replies are numbered per request: the first carries a full quota, and the second a quota
    // whose remaining_seconds is a string.
    backend.setReply(Call::transcribe, 1,
        Reply::json(200,
            object({{"text", "hi"},
                {"quota",
                    object({{"tier", "account"}, {"limit_seconds", 420}, {"remaining_seconds", 300},
                        {"best_allowed", true}})}})));
    backend.setReply(Call::transcribe, 2,
        Reply::json(200, object({{"text", "again"}, {"quota", object({{"remaining_seconds", "12"}})}})));
    const auto first = runTask(proxy->transcribe(tone(1)));
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(*first, QStringLiteral("hi"));
    EXPECT_EQ(QuotaSnapshot::load().tier, QStringLiteral("account"));
    EXPECT_EQ(QuotaSnapshot::load().remainingSeconds, 300);
    EXPECT_EQ(QuotaSnapshot::load().bestAllowed, true);

    const auto second = runTask(proxy->transcribe(tone(2)));
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*second, QStringLiteral("again"));
    // The malformed quota is dropped without failing the call, so the stored value stays at 300
    // from the first reply.
    EXPECT_EQ(QuotaSnapshot::load().remainingSeconds, 300);
}

TEST_F(CloudReplyRules, AnUnreadableSuccessIsADecodingErrorAndIsNotRetried)
{
    // Unparsable text, a non-string text and a body with no text all become an undecodable error,
    // and each is sent only once.
    for (const QByteArray& body :
        {QByteArray("not json"), QByteArray(R"({"text":5})"), QByteArray(R"({"quota":{}})")}) {
        SCOPED_TRACE(body.toStdString());
        FakeBackend server;
        ASSERT_TRUE(server.start());
        server.useAsBackend();
        server.setReply(Call::transcribe, Reply::raw(200, body));
        const auto result = runTask(proxy->transcribe(tone(1)));
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().isUndecodable());
        EXPECT_EQ(server.requests(Call::transcribe).size(), 1u);
    }
}

TEST_F(CloudReplyRules, ARetryThatSucceedsGivesItsText)
{
    // The first attempt's connection is dropped; the resend gets the second reply and returns its
    // text.
    backend.setReply(Call::transcribe, 1, Reply::dropped());
    backend.setReply(Call::transcribe, 2, Reply::text(QStringLiteral("second time")));
    const auto result = runTask(proxy->transcribe(tone(1)));
    ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
    EXPECT_EQ(*result, QStringLiteral("second time"));
    EXPECT_EQ(backend.requests(Call::transcribe).size(), 2u);
}

TEST_F(CloudReplyRules, ConnectionsLostOrRefusedTwiceBecomeTimedOut)
{
    // Every attempt is dropped, so the first try and the resend both fail. The final error is then
    // timed out rather than a network error.
    backend.setReply(Call::transcribe, Reply::dropped());
    const auto lost = runTask(proxy->transcribe(tone(1)));
    ASSERT_FALSE(lost.ok());
    ASSERT_NE(lost.error().proxyError(), nullptr);
    EXPECT_EQ(lost.error().proxyError()->kind, ProxyError::Kind::timedOut);
    EXPECT_EQ(backend.requests(Call::transcribe).size(), 2u);

    // With the server stopped, the connection is refused, and that too ends as timed out.
    backend.stop();
    const auto refused = runTask(proxy->transcribe(tone(2)));
    ASSERT_FALSE(refused.ok());
    ASSERT_NE(refused.error().proxyError(), nullptr);
    EXPECT_EQ(refused.error().proxyError()->kind, ProxyError::Kind::timedOut);
}

TEST_F(CloudReplyRules, NoRetryAfterASlowAttempt)
{
    // The attempt's real duration adds to the advanced clock: a second of slack below the limit
    // keeps a loaded machine from pushing the quick case over it.
    for (const auto& [seconds, requests] : {std::pair {14.0, 2u}, std::pair {15.0, 1u}}) {
        SCOPED_TRACE(seconds);
        FakeBackend server;
        ASSERT_TRUE(server.start());
        server.useAsBackend();
        Reply slow = Reply::raw(500, "");
        // The callback advances the monotonic clock while the attempt is in flight. Adding 14 s
        // plus the real time stays under the 15 s attempt limit, so the 500 is resent. Adding 15 s
        // reaches the limit, so it is sent once.
        slow.onReceived = [seconds = seconds] { MonotonicClock::advanceForTesting(seconds); };
        server.setReply(Call::transcribe, slow);
        // Capturing stdout keeps the failure's diagnostic lines out of the test output.
        testing::internal::CaptureStdout();
        const auto result = runTask(proxy->transcribe(tone(1)));
        testing::internal::GetCapturedStdout();
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().proxyError()->kind, ProxyError::Kind::server);
        EXPECT_EQ(server.requests(Call::transcribe).size(), requests);
    }
}

TEST_F(CloudReplyRules, NoRetryOnceTheJobIsAMinuteOld)
{
    const std::vector<float> samples = threePhrases();
    const std::vector<qsizetype> planned = plannedLengths(samples);
    ASSERT_EQ(planned.size(), 3u);
    // With no added age, the third chunk's resend succeeds and all three texts join. With 55 s
    // added by the first chunk plus the 6 s of the failing attempt, the job passes 60 s, so the
    // 500 is final even though the attempt was short.
    for (const double jobAge : {0.0, 55.0}) {
        SCOPED_TRACE(jobAge);
        FakeBackend server;
        ASSERT_TRUE(server.start());
        server.useAsBackend();
        proxy = newProxy();
        // The first chunk ages the job; the second holds its lane until the third has started;
        // the third fails 6 s into its first attempt, so only the job's age can forbid a retry.
        auto thirdAttempts = std::make_shared<std::atomic_int>(0);
        // The attempt counter is shared and atomic, so every copy of the handler counts the same
        // third-chunk attempts.
        server.setHandler(Call::transcribe, byChunk(samples, [=](size_t index) {
            Reply r = Reply::text(QString::number(index));
            if (index == 0)
                r.onReceived = [=] { MonotonicClock::advanceForTesting(jobAge); };
            if (index == 1)
                r.delay = 1000ms;
            if (index == 2 && thirdAttempts->fetch_add(1) == 0) {
                r = Reply::raw(500, "");
                r.onReceived = [] { MonotonicClock::advanceForTesting(6); };
            }
            return r;
        }));
        testing::internal::CaptureStdout();
        const auto result = runTask(proxy->transcribe(samples));
        testing::internal::GetCapturedStdout();
        if (jobAge == 0.0) {
            ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
            EXPECT_EQ(*result, QStringLiteral("0 1 2"));
            EXPECT_EQ(thirdAttempts->load(), 2);
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().proxyError()->kind, ProxyError::Kind::server);
            EXPECT_EQ(thirdAttempts->load(), 1);
        }
    }
}

TEST_F(CloudReplyRules, AReplyLaterThanTheRequestTimeoutBecomesTimedOut)
{
    // Half a second of audio gets 20.125 s. The attempt is then older than 15 s, so it is not
    // retried, and the timeout reaches the caller as the user's timed-out error.
    Reply late = Reply::text(QStringLiteral("too late"));
    // The 40 s delay is well past the 20.125 s timeout. The bounds show the client gave up on its
    // own timeout instead of waiting for the reply.
    late.delay = 40s;
    backend.setReply(Call::transcribe, late);
    QElapsedTimer clock;
    clock.start();
    const auto result = runTask(proxy->transcribe(tone(0.5)));
    const double waited = double(clock.elapsed()) / 1000;
    ASSERT_FALSE(result.ok());
    ASSERT_NE(result.error().proxyError(), nullptr);
    EXPECT_EQ(result.error().proxyError()->kind, ProxyError::Kind::timedOut);
    EXPECT_EQ(backend.requests(Call::transcribe).size(), 1u);
    EXPECT_GE(waited, 20.0);
    EXPECT_LT(waited, 39.0);
}
