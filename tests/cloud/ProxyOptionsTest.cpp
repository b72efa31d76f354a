/*
 * Tests a proxy client built from its own options rather than the shared store. The fixture fills
 * the store with conflicting settings and starts a second fake server, so any value read from the
 * store, or any request sent to the default backend, shows up in the checks. The options are read
 * again at each call, a token provider replaces the anon key, quotas go to the options' sink
 * instead of the store, a missing anon key means not configured, and each client keeps its own
 * cache and Opus refusal.
 */
#include "CloudTestFixture.h"
#include "RunTask.h"

#include "cloud/ProxyOptions.h"
#include "cloud/QuotaPayload.h"
#include "kit/store/QuotaSnapshot.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Call = FakeBackend::Call;
using Reply = FakeBackend::Reply;

namespace {

// A token provider that always yields the same token; it shows that a session token takes the anon
// key's place in the authorization header.
class FixedToken : public AccessTokenProvider {
public:
    explicit FixedToken(QString token)
        : m_token(std::move(token))
    {
    }
    // A copy: GCC 12 moves from a member named directly in co_return.
    QCoro::Task<QString> accessToken() override { co_return QString(m_token); }

private:
    QString m_token;
};

} // namespace

// A client made with its own options, not the store's: the store names another backend and key,
// says Amharic only, fast and no phrases, so anything read from it would show on the wire.
class CloudProxyOptions : public CloudTest {
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        setSetting(SharedStore::Key::languageMode, QStringLiteral("am"));
        setSetting(SharedStore::Key::transcriptionQuality, QStringLiteral("fast"));
        SharedStore::store().remove(SharedStore::Key::quotaUpdatedAt.key());
        ASSERT_TRUE(ours.start());

        // Requests should go only to ours with own-key; the fixture's default backend must receive
        // nothing.
        options.backend = {ours.baseURL(), QStringLiteral("own-key")};
        options.quality = MeravoxTranscriptionQuality::best;
        options.languages = {QStringLiteral("en-US"), QStringLiteral("am-ET")};
        options.english = true;
        options.phrases = {QStringLiteral("Meravox")};
        // deviceID is a function, and its result fills the x-mvx-device header.
        options.deviceID = [] { return QStringLiteral("DEVICE-A"); };
        // Each quota the client parses from a reply is appended here.
        options.quotaReported = [this](const QuotaPayload& quota) { reported.push_back(quota); };
    }

    void TearDown() override
    {
        ours.stop();
        CloudTest::TearDown();
    }

    std::shared_ptr<ProxyService> client()
    {
        // The lambda returns the current options each time it is called, so a change made after
        // create reaches the next request.
        return ProxyService::create([this] { return options; });
    }

    FakeBackend ours;
    ProxyOptions options;
    std::vector<QuotaPayload> reported;
};

TEST_F(CloudProxyOptions, RequestsCarryTheClientsOptionsAndQuotasGoToItsSink)
{
    // The reply carries a quota block that must reach reported, not the store.
    ours.setReply(Call::transcribe,
        Reply::raw(200, R"({"text":"hi","quota":{"tier":"free","limit_seconds":600,"remaining_seconds":42}})"));
    const std::shared_ptr<ProxyService> proxy = client();
    ASSERT_TRUE(runTask(proxy->transcribe(tone(1))).ok());
    // Read at each call: a changed option applies to the next request of the same client.
    options.tokens = std::make_shared<FixedToken>(QStringLiteral("session-token"));
    options.languages = {QStringLiteral("am-ET")};
    options.english = false;
    ASSERT_TRUE(runTask(proxy->transcribe(tone(1.5))).ok());

    const auto sent = ours.requests(Call::transcribe);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].header(QStringLiteral("authorization")), QStringLiteral("Bearer own-key"));
    EXPECT_EQ(sent[1].header(QStringLiteral("authorization")), QStringLiteral("Bearer session-token"));
    for (const auto& r : sent)
        EXPECT_EQ(r.header(QStringLiteral("x-mvx-device")), QStringLiteral("DEVICE-A"));
    const QJsonObject& first = *sent[0].json;
    EXPECT_EQ(first.value(QStringLiteral("languages")).toArray(),
        QJsonArray({QStringLiteral("en-US"), QStringLiteral("am-ET")}));
    EXPECT_EQ(first.value(QStringLiteral("quality")), QStringLiteral("best"));
    EXPECT_EQ(first.value(QStringLiteral("english")), true);
    EXPECT_EQ(first.value(QStringLiteral("phrases")).toArray(), QJsonArray({QStringLiteral("Meravox")}));
    const QJsonObject& second = *sent[1].json;
    EXPECT_EQ(second.value(QStringLiteral("languages")).toArray(), QJsonArray({QStringLiteral("am-ET")}));
    EXPECT_EQ(second.value(QStringLiteral("english")), false);

    // Both replies carry the quota, so there are two reports, and the stored snapshot keeps no
    // updatedAt, which SetUp removed.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].tier, QStringLiteral("free"));
    EXPECT_EQ(reported[0].remainingSeconds, 42);
    EXPECT_FALSE(QuotaSnapshot::load().updatedAt.has_value());
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(CloudProxyOptions, WithoutABackendInItsOptionsAClientSendsNothing)
{
    // Clearing only the key, with the URL kept, is enough to make the client unconfigured.
    options.backend.anonKey.clear();
    const std::shared_ptr<ProxyService> proxy = client();
    EXPECT_TRUE(runTask(proxy->transcribe(tone(1))).error().isNotConfigured());
    EXPECT_EQ(runTask(proxy->correct(QStringLiteral("text"))), QStringLiteral("text"));
    EXPECT_FALSE(runTask(proxy->probeQuota()));
    EXPECT_TRUE(ours.requests().empty());
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(CloudProxyOptions, EachClientKeepsItsOwnCacheAndOpusRefusal)
{
    // Opus gets a 400 with reason bad_audio and WAV gets text, so a client that has not yet been
    // refused sends Opus first and then falls back.
    ours.setHandler(Call::transcribe, [](const FakeBackend::Request& r) {
        if (r.json->value(QStringLiteral("audio_format")) == QStringLiteral("ogg_opus"))
            return Reply::json(400, {{QStringLiteral("reason"), QStringLiteral("bad_audio")}});
        return Reply::text(QStringLiteral("w"));
    });
    const std::vector<float> samples = tone(2);
    const std::shared_ptr<ProxyService> first = client();
    // Standard output is captured and dropped around the fallback, keeping the test output quiet.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(runTask(first->transcribe(samples)).ok());
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(first->opusRefused());
    ASSERT_EQ(ours.requests(Call::transcribe).size(), 2u); // Opus refused, then WAV

    // Another client has neither the refusal nor the text: it tries Opus and pays for its own.
    const std::shared_ptr<ProxyService> second = client();
    EXPECT_FALSE(second->opusRefused());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(runTask(second->transcribe(samples)).ok());
    testing::internal::GetCapturedStdout();
    const auto sent = ours.requests(Call::transcribe);
    // The second client's first request, at index 2, is again Opus, so the first client's refusal
    // was not shared.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2].json->value(QStringLiteral("audio_format")), QStringLiteral("ogg_opus"));

    // The first client still has the text: no request at all.
    ASSERT_TRUE(runTask(first->transcribe(samples)).ok());
    // The count stays at 4 because the first client's own cache answered.
    EXPECT_EQ(ours.requests(Call::transcribe).size(), 4u);
}
