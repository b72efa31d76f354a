/*
 * Exercises ProxyService's calls other than transcription against a FakeBackend: text correction,
 * consent events, performance reports and the quota probe. Each test checks the body and headers
 * the client builds, and what the call returns when the server answers, fails or drops the
 * connection. Correction falls back to its input on failure. The performance report goes under the
 * anonymous key with no identifying headers. The quota probe writes QuotaSnapshot only for a
 * well-formed quota.
 */
#include "CloudTestFixture.h"
#include "RunTask.h"

#include "kit/store/DeviceID.h"
#include "kit/store/QuotaSnapshot.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using Call = FakeBackend::Call;
using Reply = FakeBackend::Reply;

namespace {

// A token provider that always hands out the same session token.
class FixedToken : public AccessTokenProvider {
public:
    QCoro::Task<QString> accessToken() override { co_return QStringLiteral("session-token"); }
};

// Parses a JSON literal into an object for comparing request bodies; invalid JSON gives an empty
// object.
QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

using CloudSmallCalls = CloudTest;

TEST_F(CloudSmallCalls, CorrectSendsTheTrimmedTextAndFallsBackToTheInput)
{
    struct Case {
        const char* name;
        std::vector<Reply> replies; // per request number
        QString expected;
        size_t requests;
    };
    const QString input = QStringLiteral("  selam alem \n");
    // Each case lists replies by request number and the expected result. An empty, undecodable or
    // failed correction returns the input untouched, whitespace included. A server error is sent
    // once, and a dropped connection is resent once.
    const Case cases[] = {
        {"corrected", {Reply::text(QStringLiteral("Selam, alem."))}, QStringLiteral("Selam, alem."), 1},
        {"empty correction", {Reply::text(QString())}, input, 1},
        {"undecodable", {Reply::raw(200, "{\"text\": 3}")}, input, 1},
        {"server error", {Reply::raw(500, "")}, input, 1},
        {"lost once", {Reply::dropped(), Reply::text(QStringLiteral("Fixed."))}, QStringLiteral("Fixed."), 2},
        {"lost twice", {Reply::dropped(), Reply::dropped()}, input, 2},
    };
    // The am language mode is what makes each body carry english false.
    setSetting(SharedStore::Key::languageMode, QStringLiteral("am"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBackend server;
        ASSERT_TRUE(server.start());
        server.useAsBackend();
        for (size_t i = 0; i < c.replies.size(); ++i)
            server.setReply(Call::correct, int(i + 1), c.replies[i]);
        EXPECT_EQ(runTask(proxy->correct(input)), c.expected);
        const auto sent = server.requests(Call::correct);
        ASSERT_EQ(sent.size(), c.requests);
        for (const auto& r : sent) {
            // The body carries the trimmed input, although a fallback returns it untrimmed.
            EXPECT_EQ(r.json, parse(R"({"text":"selam alem","english":false})"));
            EXPECT_EQ(r.header(QStringLiteral("x-mvx-platform")), QStringLiteral("linux"));
            // The resend after a lost connection is immediate and unmarked.
            EXPECT_FALSE(r.hasHeader(QStringLiteral("x-mvx-retry")));
        }
        if (sent.size() == 2) {
            // The resend follows the drop within half a second, unlike the delayed transcription
            // retry.
            EXPECT_LT(sent[1].receivedAt - sent[0].receivedAt, 0.5);
        }
    }
}

TEST_F(CloudSmallCalls, CorrectOfBlankTextSendsNothing)
{
    // Whitespace-only text is returned as given and never reaches the server.
    EXPECT_EQ(runTask(proxy->correct(QStringLiteral("   "))), QStringLiteral("   "));
    EXPECT_EQ(runTask(proxy->correct(QStringLiteral(" \n\t"))), QStringLiteral(" \n\t"));
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(CloudSmallCalls, ConsentEventCarriesTheCommonHeaders)
{
    AccessTokenProvider::install(std::make_shared<FixedToken>());
    // A 500 reply is not resent: exactly one request is recorded, carrying the session token, the
    // device ID and a time zone header.
    backend.setReply(Call::consentEvent, Reply::raw(500, ""));
    runTask(proxy->recordConsent(true, QStringLiteral("linux")));
    const auto sent = backend.requests(Call::consentEvent);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json, parse(R"({"consent":true,"source":"linux"})"));
    EXPECT_EQ(sent[0].header(QStringLiteral("authorization")), QStringLiteral("Bearer session-token"));
    EXPECT_EQ(sent[0].header(QStringLiteral("x-mvx-device")), DeviceID::current());
    EXPECT_TRUE(sent[0].hasHeader(QStringLiteral("x-mvx-tz")));
}

TEST_F(CloudSmallCalls, PerformanceReportIsAnonymousAndCarriesOnlyTheGivenTimings)
{
    // Even with a session the report goes under the anonymous key.
    AccessTokenProvider::install(std::make_shared<FixedToken>());
    // The fields are, in order: flow, mode, outcome and audio seconds, then total, transcribe,
    // correct and delivery milliseconds. The bare report leaves the last three unset, and they are
    // left out of its JSON instead of being sent as null.
    ProxyService::PerformanceReport full {
        QStringLiteral("app"), QStringLiteral("cloud"), QStringLiteral("ok"), 3.5, 1800, 1200, 300, 40};
    ProxyService::PerformanceReport bare {QStringLiteral("file"), QStringLiteral("localEnglish"),
        QStringLiteral("error"), 12, 90, std::nullopt, std::nullopt, std::nullopt};
    runTask(proxy->reportPerformance(full));
    runTask(proxy->reportPerformance(bare));

    const auto sent = backend.requests(Call::performanceEvent);
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& r : sent) {
        EXPECT_EQ(r.header(QStringLiteral("authorization")), QStringLiteral("Bearer test-anon-key"));
        EXPECT_FALSE(r.hasHeader(QStringLiteral("x-mvx-device")));
        EXPECT_FALSE(r.hasHeader(QStringLiteral("x-mvx-tz")));
        EXPECT_FALSE(r.hasHeader(QStringLiteral("x-mvx-platform")));
    }
    EXPECT_EQ(sent[0].json, parse(R"({"platform":"linux","flow":"app","mode":"cloud","outcome":"ok","audio_seconds":3.5,
        "total_ms":1800,"transcribe_ms":1200,"correct_ms":300,"delivery_ms":40})"));
    EXPECT_EQ(sent[1].json, parse(R"({"platform":"linux","flow":"file","mode":"localEnglish","outcome":"error",
        "audio_seconds":12,"total_ms":90})"));
}

TEST_F(CloudSmallCalls, QuotaProbeStoresOnlyAWellFormedQuota)
{
    struct Case {
        const char* name;
        Reply reply;
        bool stored;
    };
    // Only a 200 reply whose quota object decodes is stored. A 401, a missing or null quota, a
    // badly typed limit, plain text and a dropped connection all store nothing and return false.
    const Case cases[] = {
        {"quota", Reply::raw(200, R"({"quota":{"tier":"free","limit_seconds":180,"remaining_seconds":100}})"), true},
        {"unauthorised", Reply::raw(401, R"({"quota":{"tier":"free","limit_seconds":180}})"), false},
        {"no quota", Reply::raw(200, "{}"), false},
        {"null quota", Reply::raw(200, R"({"quota":null})"), false},
        {"fractional limit", Reply::raw(200, R"({"quota":{"limit_seconds":12.5}})"), false},
        {"limit as text", Reply::raw(200, R"({"quota":{"limit_seconds":"12"}})"), false},
        {"not JSON", Reply::raw(200, "quota"), false},
        {"lost", Reply::dropped(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the stored tier and update time before each case makes updatedAt show whether
        // this case stored anything.
        SharedStore::store().remove(SharedStore::Key::quotaTier.key());
        SharedStore::store().remove(SharedStore::Key::quotaUpdatedAt.key());
        FakeBackend server;
        ASSERT_TRUE(server.start());
        server.useAsBackend();
        server.setReply(Call::quotaProbe, c.reply);
        EXPECT_EQ(runTask(proxy->probeQuota()), c.stored);
        EXPECT_EQ(QuotaSnapshot::load().updatedAt.has_value(), c.stored);
        const auto sent = server.requests(Call::quotaProbe);
        // The probe is a single GET with an empty body and the device header, and it is not resent
        // after a drop.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, QStringLiteral("GET"));
        EXPECT_TRUE(sent[0].body.isEmpty());
        EXPECT_EQ(sent[0].header(QStringLiteral("x-mvx-device")), DeviceID::current());
        if (c.stored) {
            EXPECT_EQ(QuotaSnapshot::load().tier, QStringLiteral("free"));
            EXPECT_EQ(QuotaSnapshot::load().limitSeconds, 180);
            EXPECT_EQ(QuotaSnapshot::load().remainingSeconds, 100);
            // A quota without credit_seconds loads with a credit of 0.
            EXPECT_EQ(QuotaSnapshot::load().creditSeconds, 0);
        }
    }
}
