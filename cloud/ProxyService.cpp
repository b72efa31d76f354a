#include "ProxyService.h"

#include "AccessTokenProvider.h"
#include "Backend.h"
#include "ChunkTextCache.h"
#include "MonotonicClock.h"
#include "QuotaPayload.h"
#include "RetryPolicy.h"

#include "kit/audio/AudioChunkPlanner.h"
#include "kit/audio/CaptureRate.h"
#include "kit/audio/OpusEncoder.h"
#include "kit/audio/WavEncoder.h"
#include "kit/core/JsonValues.h"
#include "kit/log/Log.h"
#include "kit/store/DeviceID.h"
#include "kit/store/SharedStore.h"
#include "kit/store/UserWords.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QtConcurrent>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <span>

using namespace std::chrono_literals;

namespace ProxyService {

namespace {

constexpr double sampleRate = captureSampleRate;
constexpr qsizetype maxPhrases = 500;
constexpr char platform[] = "linux";

std::atomic_bool refused {false};

using ChunkRange = AudioChunkPlanner::ChunkRange;
using ChunkResult = Result<QString, CloudError>;

// A request's diagnostic line for the journal. The server's error text is shown as sent, minus any
// control characters that could forge further lines or rewrite a terminal.
void diagnostic(QString line)
{
    for (QChar& c : line)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    qCInfo(lcMeravox).noquote() << line;
}

struct ChunkSettings {
    QStringList languages;
    bool english = true;
    QStringList phrases;

    bool operator==(const ChunkSettings&) const = default;
};

ChunkSettings readChunkSettings()
{
    ChunkSettings s;
    s.languages = SharedStore::languageCodesForCloud();
    s.english = SharedStore::englishAllowed();
    s.phrases = UserWords::load().dictionary;
    if (s.phrases.size() > maxPhrases)
        s.phrases = s.phrases.mid(0, maxPhrases);
    return s;
}

bool willUseOpus()
{
    return OpusEncoder::isAvailable() && !refused.load();
}

// n = ⌈length ÷ 800 000⌉ contiguous pieces, the first (length mod n) one sample longer.
std::vector<ChunkRange> splitForWav(ChunkRange range)
{
    const qsizetype length = range.end - range.start;
    if (length <= wavChunkSamples)
        return {range};
    const qsizetype n = (length + wavChunkSamples - 1) / wavChunkSamples;
    const qsizetype base = length / n;
    const qsizetype longer = length % n;
    std::vector<ChunkRange> pieces;
    qsizetype at = range.start;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype size = base + (i < longer ? 1 : 0);
        pieces.push_back({at, at + size});
        at += size;
    }
    return pieces;
}

QByteArray compactJson(const QJsonObject& object)
{
    // Qt's writer leaves "/" unescaped, which keeps base64 audio as it is.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

struct EncodedChunk {
    QByteArray body;
    bool opus = false;
    bool needsSplit = false; // WAV, and too long for one upload
    // What it was made for: an encoding prepared ahead is used only if these still hold.
    bool triedOpus = false;
    ChunkSettings settings;
};

// Runs on a worker: encoding and base64 of a minute of audio take a while.
EncodedChunk encodeChunk(std::span<const float> samples, bool tryOpus, const ChunkSettings& settings,
    const QString& quality, bool applyCorrection)
{
    EncodedChunk chunk;
    chunk.triedOpus = tryOpus;
    chunk.settings = settings;
    QByteArray audio;
    if (tryOpus) {
        Result<QByteArray, EncodeError> encoded = OpusEncoder::encode(samples, opusBitRate);
        if (encoded) {
            audio = std::move(encoded).value();
            chunk.opus = true;
        }
    }
    if (!chunk.opus) {
        if (qsizetype(samples.size()) > wavChunkSamples) {
            chunk.needsSplit = true;
            return chunk;
        }
        audio = WavEncoder::encode(samples);
    }
    QJsonObject body;
    body.insert(QStringLiteral("audio"), QString::fromLatin1(audio.toBase64()));
    body.insert(QStringLiteral("languages"), QJsonArray::fromStringList(settings.languages));
    body.insert(QStringLiteral("quality"), quality);
    body.insert(QStringLiteral("english"), settings.english);
    if (chunk.opus)
        body.insert(QStringLiteral("audio_format"), QStringLiteral("ogg_opus"));
    if (applyCorrection)
        body.insert(QStringLiteral("correct"), true);
    if (!settings.phrases.isEmpty())
        body.insert(QStringLiteral("phrases"), QJsonArray::fromStringList(settings.phrases));
    chunk.body = compactJson(body);
    return chunk;
}

std::optional<QJsonObject> jsonObject(const QByteArray& body)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

struct ErrorBody {
    std::optional<QString> error;
    std::optional<QString> reason;
};

std::optional<ErrorBody> decodeErrorBody(const QByteArray& body)
{
    const auto o = jsonObject(body);
    if (!o)
        return std::nullopt;
    ErrorBody b;
    if (!JsonValues::optionalString(*o, QLatin1StringView("error"), b.error)
        || !JsonValues::optionalString(*o, QLatin1StringView("reason"), b.reason))
        return std::nullopt;
    return b;
}

std::optional<QString> replyReason(const QByteArray& body)
{
    const auto o = jsonObject(body);
    std::optional<QString> reason;
    if (!o || !JsonValues::optionalString(*o, QLatin1StringView("reason"), reason))
        return std::nullopt;
    return reason;
}

ProxyError classifyError(int status, const QByteArray& body)
{
    const std::optional<ErrorBody> decoded = decodeErrorBody(body);
    const QString errorText = decoded && decoded->error ? decoded->error->toLower() : QString();
    if (decoded && !errorText.isEmpty())
        diagnostic(QStringLiteral("transcribe %1 %2").arg(status).arg(errorText));
    else
        diagnostic(QStringLiteral("transcribe %1 with unparsable body").arg(status));

    const std::optional<QString> reason = decoded ? decoded->reason : std::nullopt;
    if (reason == QStringLiteral("capacity"))
        return ProxyError::capacity();
    if (reason == QStringLiteral("bad_audio"))
        return ProxyError::rejected(ProxyError::Rejection::unreadable);
    if (errorText.contains(QStringLiteral("too short")))
        return ProxyError::rejected(ProxyError::Rejection::tooShort);
    if (errorText.contains(QStringLiteral("too large")) || errorText.contains(QStringLiteral("too long"))
        || reason == QStringLiteral("too_large"))
        return ProxyError::rejected(ProxyError::Rejection::tooLong);
    if (errorText.contains(QStringLiteral("missing audio")) || errorText.contains(QStringLiteral("no audio")))
        return ProxyError::rejected(ProxyError::Rejection::noAudio);
    if (status < 500)
        return ProxyError::rejected(ProxyError::Rejection::notTranscribed);
    return ProxyError::server();
}

ProxyError classifyLimit(const QByteArray& body)
{
    if (replyReason(body) == QStringLiteral("capacity"))
        return classifyError(429, body);
    if (const auto quota = QuotaPayload::decode(body); quota && quota->limitSeconds) {
        quota->apply();
        return ProxyError::limitReached(quota->limitSeconds, quota->remainingSeconds);
    }
    diagnostic(QStringLiteral("transcribe 429 without a quota body — treated as transient"));
    return ProxyError::capacity();
}

struct TranscriptionResponse {
    QString text;
    std::optional<QuotaPayload> quota;
};

std::optional<TranscriptionResponse> decodeTranscription(const QByteArray& body)
{
    const auto o = jsonObject(body);
    if (!o)
        return std::nullopt;
    const QJsonValue text = o->value(QStringLiteral("text"));
    if (!text.isString())
        return std::nullopt;
    TranscriptionResponse r {text.toString(), std::nullopt};
    // A malformed quota counts as no quota; the text is still good.
    if (const QJsonValue quota = o->value(QStringLiteral("quota")); !quota.isUndefined() && !quota.isNull())
        r.quota = QuotaPayload::decode(quota);
    return r;
}

using Prepared = std::optional<QFuture<EncodedChunk>>;

// `encoded` runs once the chunk's own encoding is done, when the request is about to wait on the
// network: the pipeline prepares the next round there, so it never competes with this one for a core.
QCoro::Task<ChunkResult> transcribeChunk(std::span<const float> samples, QString quality, bool applyCorrection,
    double jobStart, Prepared ahead = std::nullopt, std::function<void()> encoded = {});

// Coroutine bodies here stay plain (named locals, no awaits inside conditions or range-for over
// temporaries): GCC 12 miscompiles some of those forms and destroys locals twice.

struct Attempt {
    std::optional<ChunkResult> result; // empty when the backend refused Ogg Opus
    QString text; // the transcript, when result holds one
};

QCoro::Task<Attempt> sendChunk(QByteArray body, bool opus, double timeout, bool isRetry)
{
    Headers extra;
    if (isRetry)
        extra.append({QByteArrayLiteral("x-mvx-retry"), QByteArrayLiteral("1")});
    const QString function = QStringLiteral("transcribe");
    std::optional<QNetworkRequest> request = co_await makeRequest(function, extra, timeout);
    Attempt attempt;
    if (!request) {
        attempt.result.emplace(CloudError::notConfigured());
        co_return attempt;
    }
    request->setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QByteArray method = QByteArrayLiteral("POST");
    const Result<BackendReply, NetworkError> sent = co_await Backend::send(*request, method, body);

    if (!sent) {
        attempt.result.emplace(CloudError(sent.error()));
    } else if (sent->status == 200) {
        const std::optional<TranscriptionResponse> response = decodeTranscription(sent->body);
        if (!response) {
            attempt.result.emplace(CloudError::undecodable());
        } else {
            if (response->quota)
                response->quota->apply();
            attempt.text = response->text;
            attempt.result.emplace(response->text);
        }
    } else if (sent->status == 429) {
        attempt.result.emplace(CloudError(classifyLimit(sent->body)));
    } else {
        ProxyError classified = classifyError(sent->status, sent->body);
        if (!(opus && replyReason(sent->body) == QStringLiteral("bad_audio")))
            attempt.result.emplace(CloudError(std::move(classified)));
    }
    co_return attempt;
}

// A WAV chunk too long for one upload: its pieces one after another, texts joined.
QCoro::Task<ChunkResult> transcribePieces(
    std::span<const float> samples, QString quality, bool applyCorrection, double jobStart)
{
    const std::vector<ChunkRange> pieces = splitForWav({0, qsizetype(samples.size())});
    QStringList texts;
    std::optional<CloudError> failure;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::span<const float> piece
            = samples.subspan(size_t(pieces[i].start), size_t(pieces[i].end - pieces[i].start));
        const ChunkResult r = co_await transcribeChunk(piece, quality, applyCorrection, jobStart);
        if (!r.ok()) {
            failure = r.error();
            break;
        }
        if (!r->isEmpty())
            texts.append(*r);
    }
    ChunkResult joined = failure ? ChunkResult(*failure) : ChunkResult(texts.join(QLatin1Char(' ')));
    co_return joined;
}

// One pass of the chunk task: cache, encoding, the request and at most one retry. Empty when the
// backend refused the Ogg Opus upload.
QCoro::Task<std::optional<ChunkResult>> encodeAndSend(std::span<const float> samples, QString quality,
    bool applyCorrection, double jobStart, Prepared ahead, std::function<void()> onEncoded)
{
    const ChunkSettings settings = readChunkSettings();
    const ChunkTextCache::Key key = ChunkTextCache::makeKey(
        samples, quality, applyCorrection, settings.languages, settings.english, settings.phrases);
    const std::optional<QString> cached = ChunkTextCache::instance().lookup(key);
    std::optional<ChunkResult> outcome;
    if (cached) {
        outcome.emplace(*cached);
        co_return outcome;
    }

    const bool tryOpus = willUseOpus();
    EncodedChunk encoded;
    bool encodedNow = false;
    if (ahead) {
        QFuture<EncodedChunk> early = *ahead;
        encoded = co_await early;
        encodedNow = encoded.triedOpus == tryOpus && encoded.settings == settings;
    }
    if (!encodedNow) {
        QFuture<EncodedChunk> encoding
            = QtConcurrent::run(encodeChunk, samples, tryOpus, settings, quality, applyCorrection);
        encoded = co_await encoding;
    }

    if (encoded.needsSplit) {
        const ChunkResult joined = co_await transcribePieces(samples, quality, applyCorrection, jobStart);
        if (joined.ok())
            ChunkTextCache::instance().store(key, *joined);
        outcome.emplace(joined);
        co_return outcome;
    }

    if (onEncoded)
        onEncoded();
    const double timeout = RetryPolicy::requestTimeout(applyCorrection, double(samples.size()) / sampleRate);
    const double attemptStart = MonotonicClock::uptimeSeconds();
    Attempt attempt = co_await sendChunk(encoded.body, encoded.opus, timeout, false);
    bool retry = false;
    if (attempt.result && !attempt.result->ok() && RetryPolicy::isRetryable(attempt.result->error())) {
        const double now = MonotonicClock::uptimeSeconds();
        retry = RetryPolicy::shouldRetry(0, now - attemptStart, now - jobStart);
        if (!retry)
            attempt.result.emplace(RetryPolicy::finalConversion(attempt.result->error()));
    }
    if (retry) {
        co_await QCoro::sleepFor(1s);
        attempt = co_await sendChunk(encoded.body, encoded.opus, timeout, true);
        if (attempt.result && !attempt.result->ok() && RetryPolicy::isRetryable(attempt.result->error()))
            attempt.result.emplace(RetryPolicy::finalConversion(attempt.result->error()));
    }

    if (!attempt.result) {
        refused.store(true);
        co_return outcome;
    }
    if (attempt.result->ok())
        ChunkTextCache::instance().store(key, attempt.text);
    outcome = std::move(attempt.result);
    co_return outcome;
}

QCoro::Task<ChunkResult> transcribeChunk(std::span<const float> samples, QString quality, bool applyCorrection,
    double jobStart, Prepared ahead, std::function<void()> encoded)
{
    std::optional<ChunkResult> outcome
        = co_await encodeAndSend(samples, quality, applyCorrection, jobStart, ahead, encoded);
    if (!outcome) {
        // Refused as Ogg Opus: the same chunk from the start, now as WAV, with a fresh retry.
        outcome = co_await encodeAndSend(samples, quality, applyCorrection, jobStart, std::nullopt, {});
    }
    // WAV is never refused as Opus; the guard only keeps a broken backend from looping.
    ChunkResult result = outcome ? std::move(*outcome)
                                 : ChunkResult(CloudError(ProxyError::rejected(ProxyError::Rejection::unreadable)));
    co_return result;
}

struct Job {
    std::vector<ChunkRange> ranges;
    std::vector<std::optional<ChunkResult>> results;
    // Encodings started while the lanes wait on the network, so that a lane that frees up can
    // send its next chunk at once. They never add a request in flight.
    std::vector<Prepared> prepared;
    size_t lanes = 0;
    size_t next = 0;
    bool failed = false;
};

std::span<const float> rangeOf(std::span<const float> samples, ChunkRange range)
{
    return samples.subspan(size_t(range.start), size_t(range.end - range.start));
}

// One lane of the pipeline: takes the next range until none is left or a chunk has failed.
QCoro::Task<> runLane(
    std::shared_ptr<Job> job, std::span<const float> samples, QString quality, bool applyCorrection, double jobStart)
{
    while (!job->failed && job->next < job->ranges.size()) {
        const size_t index = job->next++;
        // The next round, one chunk per lane.
        auto prepareNext = [job, samples, quality, applyCorrection] {
            const size_t end = std::min(job->next + job->lanes, job->ranges.size());
            for (size_t upcoming = job->next; upcoming < end && !job->failed; ++upcoming) {
                if (job->prepared[upcoming])
                    continue;
                job->prepared[upcoming] = QtConcurrent::run(encodeChunk, rangeOf(samples, job->ranges[upcoming]),
                    willUseOpus(), readChunkSettings(), quality, applyCorrection);
            }
        };
        const std::span<const float> chunk = rangeOf(samples, job->ranges[index]);
        const Prepared ahead = job->prepared[index];
        ChunkResult r = co_await transcribeChunk(chunk, quality, applyCorrection, jobStart, ahead, prepareNext);
        if (!r)
            job->failed = true;
        job->results[index] = std::move(r);
    }
}

} // namespace

QCoro::Task<Result<QString, CloudError>> transcribe(std::vector<float> samples, bool applyCorrection)
{
    if (samples.empty())
        co_return QString();
    if (!Backend::isConfigured())
        co_return CloudError::notConfigured();

    const std::span<const float> all(samples);
    QFuture<std::vector<ChunkRange>> planning
        = QtConcurrent::run([all] { return AudioChunkPlanner::plan(all, plannedChunkSamples); });
    std::vector<ChunkRange> plan = co_await planning;
    const MeravoxTranscriptionQuality setting = SharedStore::transcriptionQuality();
    const QString quality = rawValue(setting);
    const size_t inFlight = setting == MeravoxTranscriptionQuality::fast ? 3 : 2;
    if (!willUseOpus()) {
        std::vector<ChunkRange> split;
        for (const ChunkRange range : plan)
            for (const ChunkRange piece : splitForWav(range))
                split.push_back(piece);
        plan = std::move(split);
    }
    const double jobStart = MonotonicClock::uptimeSeconds();

    auto job = std::make_shared<Job>();
    job->ranges = std::move(plan);
    job->results.resize(job->ranges.size());
    job->prepared.resize(job->ranges.size());
    job->lanes = inFlight;
    std::vector<QCoro::Task<>> lanes;
    for (size_t i = 0; i < std::min(inFlight, job->ranges.size()); ++i)
        lanes.push_back(runLane(job, all, quality, applyCorrection, jobStart));
    for (QCoro::Task<>& lane : lanes)
        co_await lane;
    // An encoding prepared for a chunk that never started still reads the samples: let it end.
    for (size_t i = 0; i < job->prepared.size(); ++i) {
        if (!job->prepared[i])
            continue;
        QFuture<EncodedChunk> pending = *job->prepared[i];
        co_await pending;
    }

    std::optional<CloudError> failure;
    QStringList texts;
    for (const std::optional<ChunkResult>& r : job->results) {
        if (!r)
            continue;
        if (r->ok()) {
            if (!(*r)->isEmpty())
                texts.append(**r);
            continue;
        }
        const ProxyError* proxy = r->error().proxyError();
        const bool decisive
            = proxy && (proxy->kind == ProxyError::Kind::limitReached || proxy->kind == ProxyError::Kind::capacity);
        if (!failure || decisive)
            failure = r->error();
        if (decisive)
            break;
    }
    Result<QString, CloudError> result
        = failure ? Result<QString, CloudError>(*failure) : Result<QString, CloudError>(texts.join(QLatin1Char(' ')));
    co_return result;
}

namespace {
QCoro::Task<Result<BackendReply, NetworkError>> sendCorrection(QByteArray body)
{
    const QString function = QStringLiteral("correct");
    std::optional<QNetworkRequest> request = co_await makeRequest(function, {}, 15);
    if (!request) {
        Result<BackendReply, NetworkError> none(NetworkError {NetworkError::Kind::other});
        co_return none;
    }
    request->setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QByteArray method = QByteArrayLiteral("POST");
    Result<BackendReply, NetworkError> sent = co_await Backend::send(*request, method, body);
    co_return sent;
}
} // namespace

QCoro::Task<QString> correct(QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !Backend::isConfigured())
        co_return text;
    QJsonObject object;
    object.insert(QStringLiteral("text"), trimmed);
    object.insert(QStringLiteral("english"), SharedStore::englishAllowed());
    const QByteArray body = compactJson(object);

    const Result<BackendReply, NetworkError> first = co_await sendCorrection(body);
    std::optional<Result<BackendReply, NetworkError>> reply;
    reply.emplace(first);
    if (!first.ok() && first.error().isTransient()) {
        // Sent again at once, unmarked: the correction is cheap and the user is waiting.
        const Result<BackendReply, NetworkError> second = co_await sendCorrection(body);
        reply.emplace(second);
    }
    QString corrected = text;
    if (reply->ok() && (*reply)->status == 200) {
        const auto o = jsonObject((*reply)->body);
        const QJsonValue value = o ? o->value(QStringLiteral("text")) : QJsonValue();
        if (value.isString() && !value.toString().isEmpty())
            corrected = value.toString();
    }
    co_return corrected;
}

QCoro::Task<bool> probeQuota()
{
    const QString function = QStringLiteral("transcribe");
    std::optional<QNetworkRequest> request = co_await makeRequest(function, {}, 12);
    if (!request)
        co_return false;
    const QByteArray method = QByteArrayLiteral("GET");
    const Result<BackendReply, NetworkError> sent = co_await Backend::send(*request, method);
    if (!sent || sent->status != 200)
        co_return false;
    const auto o = jsonObject(sent->body);
    if (!o)
        co_return false;
    const QJsonValue quotaValue = o->value(QStringLiteral("quota"));
    if (quotaValue.isUndefined() || quotaValue.isNull())
        co_return false;
    const std::optional<QuotaPayload> quota = QuotaPayload::decode(quotaValue);
    if (!quota)
        co_return false;
    quota->apply();
    co_return true;
}

QCoro::Task<> recordConsent(bool consent, QString source)
{
    const QString function = QStringLiteral("consent-event");
    std::optional<QNetworkRequest> request = co_await makeRequest(function, {}, 8);
    if (!request)
        co_return;
    request->setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QJsonObject body;
    body.insert(QStringLiteral("consent"), consent);
    body.insert(QStringLiteral("source"), source);
    const QByteArray method = QByteArrayLiteral("POST");
    const QByteArray json = compactJson(body);
    co_await Backend::send(*request, method, json);
}

QCoro::Task<> reportPerformance(PerformanceReport report)
{
    if (!Backend::isConfigured())
        co_return;
    QNetworkRequest request = Backend::request(Backend::functionURL(QStringLiteral("performance-event")), 5);
    request.setRawHeader("Authorization", "Bearer " + Backend::anonKey().toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QJsonObject body;
    body.insert(QStringLiteral("platform"), QLatin1String(platform));
    body.insert(QStringLiteral("flow"), report.flow);
    body.insert(QStringLiteral("mode"), report.mode);
    body.insert(QStringLiteral("outcome"), report.outcome);
    body.insert(QStringLiteral("audio_seconds"), report.audioSeconds);
    body.insert(QStringLiteral("total_ms"), report.totalMs);
    if (report.transcribeMs)
        body.insert(QStringLiteral("transcribe_ms"), *report.transcribeMs);
    if (report.correctMs)
        body.insert(QStringLiteral("correct_ms"), *report.correctMs);
    if (report.deliveryMs)
        body.insert(QStringLiteral("delivery_ms"), *report.deliveryMs);
    // A non-finite duration cannot be written as JSON: send the report without a body then.
    const QByteArray json = std::isfinite(report.audioSeconds) ? compactJson(body) : QByteArray();
    const QByteArray method = QByteArrayLiteral("POST");
    co_await Backend::send(request, method, json);
}

QString deviceID()
{
    return DeviceID::current();
}

QCoro::Task<std::optional<QNetworkRequest>> makeRequest(QString name, Headers extraHeaders, double timeoutSeconds)
{
    if (!Backend::isConfigured())
        co_return std::nullopt;
    QNetworkRequest request = Backend::request(Backend::functionURL(name), timeoutSeconds);
    for (const auto& [header, value] : extraHeaders)
        request.setRawHeader(header, value);
    request.setRawHeader("x-mvx-platform", platform);

    QString token;
    if (const std::shared_ptr<AccessTokenProvider> provider = AccessTokenProvider::installed())
        token = co_await provider->accessToken();
    if (token.isEmpty())
        token = Backend::anonKey();
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("x-mvx-device", deviceID().toUtf8());
    request.setRawHeader("x-mvx-tz", QTimeZone::systemTimeZoneId());
    co_return request;
}

bool opusRefused()
{
    return refused.load();
}

void resetForTesting()
{
    refused.store(false);
    ChunkTextCache::instance().clear();
}

} // namespace ProxyService
