/*
 * Tests ProxyService::transcribe end to end against a FakeBackend that decodes the uploaded audio.
 * It covers the headers and the JSON body built from settings, and how long audio is cut into
 * planned chunks that are uploaded several at a time. It also covers how chunk texts are joined
 * and how identical requests are cached. Further tests cover the fallback from Opus to WAV after
 * the server refuses Opus, which stays on the proxy for later transcriptions, and which chunk's
 * failure reaches the caller when several fail. Handlers passed to byChunk receive a chunk index,
 * so replies can differ by plan position whatever order requests arrive in.
 */
#include "CloudTestFixture.h"
#include "RunTask.h"
#include "kit/store/DeviceID.h"

#include "kit/audio/AudioChunkPlanner.h"

#include <QJsonArray>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using Call = FakeBackend::Call;
using Reply = FakeBackend::Reply;

namespace {

// A token provider that returns the token it was built with; an empty one shows the fallback to
// the anonymous key.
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

using CloudTranscribe = CloudTest;

TEST_F(CloudTranscribe, EmptySamplesGiveEmptyTextWithoutARequest)
{
    // Empty input succeeds with empty text and sends no request.
    const auto result = runTask(proxy->transcribe({}));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, QString());
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(CloudTranscribe, SendsTheCommonHeadersAndAMinimalOpusBody)
{
    backend.setReply(Call::transcribe, Reply::text(QStringLiteral("  ሰላም ")));
    const auto result = runTask(proxy->transcribe(tone(2)));
    ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
    EXPECT_EQ(*result, QStringLiteral("  ሰላም ")); // returned as sent, not trimmed

    const auto sent = backend.requests(Call::transcribe);
    ASSERT_EQ(sent.size(), 1u);
    const FakeBackend::Request& r = sent[0];
    EXPECT_EQ(r.header(QStringLiteral("authorization")), QStringLiteral("Bearer test-anon-key"));
    EXPECT_EQ(r.header(QStringLiteral("x-mvx-platform")), QStringLiteral("linux"));
    EXPECT_EQ(r.header(QStringLiteral("x-mvx-device")), DeviceID::current());
    EXPECT_FALSE(r.hasHeader(QStringLiteral("x-mvx-retry")));
    const QString zone = r.header(QStringLiteral("x-mvx-tz"));
    EXPECT_FALSE(zone.isEmpty());
    // The time zone header must name a zone that QTimeZone recognises.
    EXPECT_TRUE(QTimeZone(zone.toUtf8()).isValid()) << zone.toStdString();
    EXPECT_TRUE(r.header(QStringLiteral("content-type")).startsWith(QStringLiteral("application/json")));

    ASSERT_TRUE(r.json.has_value());
    const QJsonObject& body = *r.json;
    // With default settings the body asks for am-ET and en-US, best quality, english true and Opus
    // audio. The correct and phrases keys stay absent unless requested.
    EXPECT_EQ(body.value(QStringLiteral("languages")).toArray(),
        QJsonArray({QStringLiteral("am-ET"), QStringLiteral("en-US")}));
    EXPECT_EQ(body.value(QStringLiteral("quality")), QStringLiteral("best"));
    EXPECT_EQ(body.value(QStringLiteral("english")), true);
    EXPECT_EQ(body.value(QStringLiteral("audio_format")), QStringLiteral("ogg_opus"));
    EXPECT_FALSE(body.contains(QStringLiteral("correct")));
    EXPECT_FALSE(body.contains(QStringLiteral("phrases")));
    // base64 carries "/", which must reach the server unescaped.
    EXPECT_FALSE(r.body.contains("\\/"));
    ASSERT_TRUE(r.audio && r.audio->ok()) << r.audio->error.toStdString();
    // At 16000 samples per second, two seconds of tone is 32000 samples, which decode at 48 kHz to
    // 96000 frames.
    EXPECT_EQ(r.audio->decodedFrames48k, 3 * 32000);
}

TEST_F(CloudTranscribe, SettingsShapeTheBody)
{
    // The am-only mode drops en-US and sets english false. The fast setting and the true second
    // argument to transcribe show up as quality and correct.
    setSetting(SharedStore::Key::languageMode, QStringLiteral("am"));
    setSetting(SharedStore::Key::transcriptionQuality, QStringLiteral("fast"));
    QStringList phrases;
    for (int i = 0; i < 501; ++i)
        phrases << QStringLiteral("phrase %1").arg(i);
    // Of the 501 dictionary phrases, only the first 500 are sent.
    SharedStore::store().setStringList(SharedStore::Key::dictionary.key(), phrases);

    ASSERT_TRUE(runTask(proxy->transcribe(tone(1), true)).ok());
    const auto sent = backend.requests(Call::transcribe);
    ASSERT_EQ(sent.size(), 1u);
    const QJsonObject& body = *sent[0].json;
    EXPECT_EQ(body.value(QStringLiteral("languages")).toArray(), QJsonArray({QStringLiteral("am-ET")}));
    EXPECT_EQ(body.value(QStringLiteral("english")), false);
    EXPECT_EQ(body.value(QStringLiteral("quality")), QStringLiteral("fast"));
    EXPECT_EQ(body.value(QStringLiteral("correct")), true);
    const QJsonArray sentPhrases = body.value(QStringLiteral("phrases")).toArray();
    ASSERT_EQ(sentPhrases.size(), 500);
    EXPECT_EQ(sentPhrases.first(), QStringLiteral("phrase 0"));
    EXPECT_EQ(sentPhrases.last(), QStringLiteral("phrase 499"));
}

TEST_F(CloudTranscribe, TheSessionTokenReplacesTheAnonymousKeyWhenThereIsOne)
{
    AccessTokenProvider::install(std::make_shared<FixedToken>(QStringLiteral("session-token")));
    ASSERT_TRUE(runTask(proxy->transcribe(tone(1))).ok());
    // An empty session token falls back to the anonymous key.
    AccessTokenProvider::install(std::make_shared<FixedToken>(QString()));
    ASSERT_TRUE(runTask(proxy->transcribe(tone(1.5))).ok());

    const auto sent = backend.requests(Call::transcribe);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].header(QStringLiteral("authorization")), QStringLiteral("Bearer session-token"));
    EXPECT_EQ(sent[1].header(QStringLiteral("authorization")), QStringLiteral("Bearer test-anon-key"));
}

TEST_F(CloudTranscribe, PipelinesChunksUpToTheQualitysLimitAndUploadsThePlannedAudio)
{
    // Four chunks: 3 × 58 s hard cuts and a 6 s tail.
    const std::vector<float> samples = tone(180);
    const std::vector<qsizetype> planned = plannedLengths(samples);
    ASSERT_EQ(planned.size(), 4u);

    // Best quality keeps at most two chunk uploads in flight and fast keeps three, and maxInFlight
    // must reach that limit exactly.
    for (const auto& [quality, limit] : {std::pair {"best", 2}, std::pair {"fast", 3}}) {
        SCOPED_TRACE(quality);
        FakeBackend server;
        ASSERT_TRUE(server.start());
        server.useAsBackend();
        proxy = newProxy();
        setSetting(SharedStore::Key::transcriptionQuality, QString::fromLatin1(quality));
        // Each request waits until the client's limit is reached (or every chunk has arrived), so
        // a slow encoder on a busy machine cannot hide the concurrency; then it stays in flight a
        // little longer so that a client exceeding its limit would be seen.
        struct Gate {
            std::mutex mutex;
            std::condition_variable changed;
            size_t arrived = 0;
        };
        auto gate = std::make_shared<Gate>();
        const size_t total = planned.size();
        // For best, arrivals 0 and 1 form group 0 and wait until 2 have arrived, while arrivals 2
        // and 3 wait until 4. For fast, arrivals 0 to 2 wait for 3, and arrival 3 waits for min(6,
        // 4) = 4, so it goes at once. The 20 s bound keeps a client that never reaches its limit
        // from hanging the test.
        server.setHandler(Call::transcribe, [gate, total, limit = size_t(limit)](const FakeBackend::Request&) {
            std::unique_lock lock(gate->mutex);
            const size_t group = gate->arrived++ / limit;
            const size_t goAt = std::min((group + 1) * limit, total);
            gate->changed.notify_all();
            gate->changed.wait_for(lock, 20s, [&] { return gate->arrived >= goAt; });
            Reply r = Reply::text(QStringLiteral("x"));
            r.delay = 300ms;
            return r;
        });

        const auto result = runTask(proxy->transcribe(samples));
        ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
        EXPECT_EQ(*result, QStringLiteral("x x x x"));
        EXPECT_EQ(server.maxInFlight(Call::transcribe), limit);

        // Dividing the decoded 48 kHz frames by 3 gives each uploaded sample count. Sorting both
        // lists compares chunk lengths regardless of arrival order.
        std::vector<qsizetype> uploaded;
        for (const auto& r : server.requests(Call::transcribe)) {
            ASSERT_TRUE(r.audio && r.audio->ok());
            EXPECT_EQ(r.audio->decodedFrames48k % 3, 0);
            uploaded.push_back(qsizetype(r.audio->decodedFrames48k / 3));
        }
        std::vector<qsizetype> expected = planned;
        std::sort(uploaded.begin(), uploaded.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(uploaded, expected);
    }
}

TEST_F(CloudTranscribe, JoinsNonEmptyChunkTextsInPlanOrder)
{
    const std::vector<float> samples = threePhrases();
    ASSERT_EQ(plannedLengths(samples).size(), 3u);
    const QString texts[] = {QStringLiteral("a"), QString(), QStringLiteral("b")};
    // The first chunk answers last, so arrival order is not plan order.
    backend.setHandler(Call::transcribe, byChunk(samples, [&](size_t index) {
        Reply r = Reply::text(texts[index]);
        if (index == 0)
            r.delay = 800ms;
        return r;
    }));
    const auto result = runTask(proxy->transcribe(samples));
    ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
    // The empty middle text is skipped, so the texts join in plan order as "a b" with a single
    // space.
    EXPECT_EQ(*result, QStringLiteral("a b"));
}

TEST_F(CloudTranscribe, AnIdenticalSecondTranscriptionIsServedFromTheCache)
{
    const std::vector<float> samples = threePhrases();
    const auto first = runTask(proxy->transcribe(samples));
    ASSERT_TRUE(first.ok());
    // The three phrases plan three chunks, so the first run sends three requests and the identical
    // second run sends none.
    ASSERT_EQ(backend.requests(Call::transcribe).size(), 3u);

    const auto second = runTask(proxy->transcribe(samples));
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(backend.requests(Call::transcribe).size(), 3u);

    // Another setting is another cache entry.
    setSetting(SharedStore::Key::languageMode, QStringLiteral("am"));
    ASSERT_TRUE(runTask(proxy->transcribe(samples)).ok());
    // Changing the language mode misses the cache and sends three more requests.
    EXPECT_EQ(backend.requests(Call::transcribe).size(), 6u);
}

TEST_F(CloudTranscribe, AnOpusRefusalResendsAsWavAndKeepsEveryLaterChunkWav)
{
    // 58 s + 12 s: the first chunk is too long for one WAV upload and goes in two halves.
    const std::vector<float> samples = tone(70);
    const std::vector<qsizetype> planned = plannedLengths(samples);
    // At 16000 samples per second, 58 s and 12 s are 928000 and 192000 samples.
    ASSERT_EQ(planned, (std::vector<qsizetype> {928000, 192000}));
    // Every Opus upload is refused with bad_audio, and each WAV upload answers with its sample
    // count, so the result shows how the audio was split.
    backend.setHandler(Call::transcribe, [](const FakeBackend::Request& r) {
        if (r.json->value(QStringLiteral("audio_format")) == QStringLiteral("ogg_opus"))
            return Reply::json(400,
                {{QStringLiteral("error"), QStringLiteral("decode failed")},
                    {QStringLiteral("reason"), QStringLiteral("bad_audio")}});
        return Reply::text(QStringLiteral("wav:%1").arg(r.audio->samples.size()));
    });

    const auto result = runTask(proxy->transcribe(samples));
    ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
    // The 928000-sample chunk went as two 464000-sample WAV halves, followed by the 192000-sample
    // tail.
    EXPECT_EQ(*result, QStringLiteral("wav:464000 wav:464000 wav:192000"));
    EXPECT_TRUE(proxy->opusRefused());
    for (const auto& r : backend.requests(Call::transcribe))
        if (!r.json->contains(QStringLiteral("audio_format"))) {
            ASSERT_TRUE(r.audio && r.audio->ok());
            EXPECT_LE(r.audio->samples.size(), size_t(ProxyService::wavChunkSamples));
            EXPECT_FALSE(r.hasHeader(QStringLiteral("x-mvx-retry")));
        }

    // A later transcription plans WAV pieces from the start: no Opus attempt, and the two halves of
    // a 55 s range travel side by side like any other chunks.
    {
        FakeBackend later;
        ASSERT_TRUE(later.start());
        later.useAsBackend();
        auto slow = Reply::text(QStringLiteral("w"));
        slow.delay = 500ms;
        later.setReply(Call::transcribe, slow);
        // The 55 s of tone is 880000 samples, cut into two 440000-sample pieces. The half-second
        // delay keeps both in flight together, so maxInFlight reaches 2.
        const auto result = runTask(proxy->transcribe(tone(55, 300)));
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(*result, QStringLiteral("w w"));
        const auto sent = later.requests(Call::transcribe);
        ASSERT_EQ(sent.size(), 2u);
        for (const auto& r : sent) {
            EXPECT_FALSE(r.json->contains(QStringLiteral("audio_format")));
            EXPECT_EQ(r.audio->samples.size(), 440000u);
        }
        EXPECT_EQ(later.maxInFlight(Call::transcribe), 2);
    }
    // Points the proxy back at the fixture's backend once the scoped server is gone.
    backend.useAsBackend();

    // The same refusal of a WAV upload is the user's error.
    testing::internal::CaptureStdout();
    // Opus is already refused on this proxy, so the 3 s tone goes as WAV. A bad_audio refusal of
    // WAV is then reported as a rejection instead of triggering another fallback.
    backend.setHandler(Call::transcribe, [](const FakeBackend::Request&) {
        return Reply::json(400, {{QStringLiteral("reason"), QStringLiteral("bad_audio")}});
    });
    const auto refused = runTask(proxy->transcribe(tone(3)));
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(refused.ok());
    ASSERT_NE(refused.error().proxyError(), nullptr);
    EXPECT_EQ(refused.error().proxyError()->kind, ProxyError::Kind::rejected);
    EXPECT_EQ(refused.error().description(), QStringLiteral("That recording couldn't be read. Please try again."));
}

TEST_F(CloudTranscribe, ALimitOrCapacityFailureWinsOverAnEarlierChunksFailure)
{
    struct Case {
        const char* name;
        Reply first;
        Reply second;
        ProxyError::Kind expected;
    };
    // The 70 s of tone gives two chunks: index 0 fails one way and index 1 another. A limit or
    // capacity failure on the later chunk wins; otherwise the first chunk's error is reported.
    const Case cases[] = {
        {"limit after server", Reply::raw(500, "oops"),
            Reply::json(
                429, {{QStringLiteral("tier"), QStringLiteral("free")}, {QStringLiteral("limit_seconds"), 600}}),
            ProxyError::Kind::limitReached},
        {"capacity after rejection", Reply::json(400, {{QStringLiteral("error"), QStringLiteral("too short")}}),
            Reply::json(503, {{QStringLiteral("reason"), QStringLiteral("capacity")}}), ProxyError::Kind::capacity},
        {"lowest index otherwise", Reply::json(400, {{QStringLiteral("error"), QStringLiteral("too short")}}),
            Reply::raw(500, "oops"), ProxyError::Kind::rejected},
    };
    const std::vector<float> samples = tone(70);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on a fresh proxy.
        proxy = newProxy();
        backend.setHandler(
            Call::transcribe, byChunk(samples, [&](size_t index) { return index == 0 ? c.first : c.second; }));
        testing::internal::CaptureStdout();
        const auto result = runTask(proxy->transcribe(samples));
        testing::internal::GetCapturedStdout();
        ASSERT_FALSE(result.ok());
        ASSERT_NE(result.error().proxyError(), nullptr);
        EXPECT_EQ(result.error().proxyError()->kind, c.expected);
    }
}

TEST_F(CloudTranscribe, AFailedChunkStopsNewChunksButRunningOnesFinish)
{
    // Four chunks, two lanes: the first fails at once, the second is still running. The second
    // reply waits for the first request, whichever chunk finished encoding first.
    const std::vector<float> samples = phrases({40, 30, 35, 45});
    ASSERT_EQ(plannedLengths(samples).size(), 4u);
    auto firstArrived = std::make_shared<std::promise<void>>();
    std::shared_future<void> first = firstArrived->get_future().share();
    // Chunk 0 is rejected at once. Every other chunk waits for chunk 0's request to arrive and
    // then 2.5 s more, so the second chunk is still in flight when the failure is known.
    backend.setHandler(Call::transcribe, byChunk(samples, [firstArrived, first](size_t index) {
        if (index == 0) {
            Reply r = Reply::json(400, {{QStringLiteral("error"), QStringLiteral("too short")}});
            r.onReceived = [firstArrived] { firstArrived->set_value(); };
            return r;
        }
        Reply r = Reply::text(QStringLiteral("late"));
        // Generous: the client encodes the next round meanwhile, which slows the first answer.
        r.onReceived = [first] {
            first.wait_for(30s);
            std::this_thread::sleep_for(2500ms);
        };
        return r;
    }));
    testing::internal::CaptureStdout();
    const auto result = runTask(proxy->transcribe(samples));
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().proxyError()->kind, ProxyError::Kind::rejected);
    // The second chunk was already running and was awaited; the third and fourth never started.
    EXPECT_EQ(backend.requests(Call::transcribe).size(), 2u);
}

TEST_F(CloudTranscribe, AnEncodingPreparedBeforeAnOpusRefusalIsNotSent)
{
    // Three chunks, two lanes: the third chunk's audio is encoded (as Opus) while the first two
    // are on the network; both are refused, so the third must go as WAV without another refusal.
    const std::vector<float> samples = threePhrases();
    backend.setHandler(Call::transcribe, [](const FakeBackend::Request& r) {
        if (r.json->value(QStringLiteral("audio_format")) == QStringLiteral("ogg_opus"))
            return Reply::json(400, {{QStringLiteral("reason"), QStringLiteral("bad_audio")}});
        return Reply::text(QStringLiteral("w"));
    });
    testing::internal::CaptureStdout();
    const auto result = runTask(proxy->transcribe(samples));
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
    EXPECT_EQ(*result, QStringLiteral("w w w"));
    // Expects two refused Opus requests and three WAV requests: both refused chunks are resent,
    // and the third chunk, though encoded as Opus in advance, goes as WAV.
    size_t opus = 0;
    for (const auto& r : backend.requests(Call::transcribe))
        opus += r.json->contains(QStringLiteral("audio_format")) ? 1 : 0;
    EXPECT_EQ(opus, 2u);
    EXPECT_EQ(backend.requests(Call::transcribe).size(), 5u);
}
