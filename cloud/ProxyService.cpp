/*
 * Sends the backend's transcription, correction, quota-probe, consent and performance requests.
 * transcribe plans chunk boundaries on a worker thread and hands them to a ChunkPipeline, which
 * calls sendChunk for each body; sendChunk turns a reply into text, a CloudError, or no result for
 * an Ogg Opus body refused as bad audio. makeRequest builds every request except the performance
 * report, reading the options before and again after awaiting the session token. m_memory is
 * shared with every pipeline, so what it records, such as an Opus refusal, lasts across
 * transcriptions.
 */
#include "ProxyService.h"

#include "AccessTokenProvider.h"
#include "Backend.h"
#include "ProxyErrorClassifier.h"
#include "QuotaPayload.h"
#include "cloud/wire/ConsentEvent.h"
#include "cloud/wire/CorrectionRequest.h"
#include "cloud/wire/CorrectionResponse.h"
#include "cloud/wire/ErrorResponse.h"
#include "cloud/wire/ProxyWire.h"
#include "cloud/wire/QuotaProbeResponse.h"
#include "cloud/wire/TranscriptionResponse.h"

#include "kit/audio/AudioChunkPlanner.h"

#include <QCoroFuture>
#include <QTimeZone>
#include <QtConcurrent>

#include <span>

// Coroutine bodies here stay plain (named locals, no awaits inside conditions or range-for over
// temporaries): GCC 12 miscompiles some of those forms and destroys locals twice.

std::shared_ptr<ProxyService> ProxyService::create(OptionsSource options)
{
    // Must be owned by a shared_ptr: the public coroutines call shared_from_this to stay alive
    // across their awaits.
    return std::make_shared<ProxyService>(Token {}, std::move(options));
}

ProxyService::ProxyService(Token, OptionsSource options)
    : m_options(std::move(options))
{
}

bool ProxyService::opusRefused() const
{
    return m_memory.opusRefused;
}

ChunkEncoding::Settings ProxyService::chunkSettings() const
{
    // Read afresh for each chunk, so a changed language list or dictionary applies from the next
    // chunk.
    const ProxyOptions options = m_options();
    ChunkEncoding::Settings s;
    s.languages = options.languages;
    s.english = options.english;
    s.phrases = options.phrases;
    // Only the first ChunkEncoding::maxPhrases entries, in the user's order, are kept.
    if (s.phrases.size() > ChunkEncoding::maxPhrases)
        s.phrases = s.phrases.mid(0, ChunkEncoding::maxPhrases);
    return s;
}

void ProxyService::reportQuota(const QuotaPayload& quota) const
{
    const ProxyOptions options = m_options();
    // Without a sink the reported allowance is dropped.
    if (options.quotaReported)
        options.quotaReported(quota);
}

QCoro::Task<Result<QString, CloudError>> ProxyService::transcribe(std::vector<float> samples, bool applyCorrection)
{
    // Holds the service alive until the whole transcription has finished.
    const std::shared_ptr<ProxyService> self = shared_from_this();
    // Empty audio gives empty text without any request or configuration check.
    if (samples.empty())
        co_return QString();
    if (!m_options().backend.isConfigured())
        co_return CloudError::notConfigured();

    // The span points into samples, which stays in this frame until the pipeline has finished, so
    // the planner and the pipeline read the audio without a copy.
    const std::span<const float> all(samples);
    QFuture<std::vector<AudioChunkPlanner::ChunkRange>> planning
        = QtConcurrent::run([all] { return AudioChunkPlanner::plan(all, plannedChunkSamples); });
    std::vector<AudioChunkPlanner::ChunkRange> plan = co_await planning;
    // Quality is fixed for the whole transcription, while chunk settings are read again for each
    // chunk.
    const MeravoxTranscriptionQuality quality = m_options().quality;
    // The pipeline ends before this call does, and the call holds the client.
    ChunkPipeline pipeline(
        m_memory,
        [this](QByteArray body, bool opus, double timeout, bool isRetry) {
            return sendChunk(std::move(body), opus, timeout, isRetry);
        },
        [this] { return chunkSettings(); }, quality, applyCorrection);
    Result<QString, CloudError> result = co_await pipeline.run(all, std::move(plan));
    co_return result;
}

QCoro::Task<ChunkPipeline::Attempt> ProxyService::sendChunk(
    QByteArray body, bool opus, double timeoutSeconds, bool isRetry)
{
    Headers extra;
    if (isRetry)
        extra.append({QByteArray(ProxyWire::retryHeader), QByteArray(ProxyWire::retryValue)});
    const QString function(ProxyWire::transcribeFunction);
    std::optional<QNetworkRequest> request = co_await makeRequest(function, extra, timeoutSeconds);
    ChunkPipeline::Attempt attempt;
    // makeRequest returns nothing only when no backend is configured.
    if (!request) {
        attempt.result.emplace(CloudError::notConfigured());
        co_return attempt;
    }
    request->setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(ProxyWire::jsonContentType));
    const QByteArray method = QByteArrayLiteral("POST");
    const Result<BackendReply, NetworkError> sent = co_await Backend::send(*request, method, body);

    // No HTTP reply at all: the network error becomes the cause.
    if (!sent) {
        attempt.result.emplace(CloudError(sent.error()));
    } else if (sent->status == 200) {
        const std::optional<TranscriptionResponse> response = TranscriptionResponse::decode(sent->body);
        if (!response) {
            attempt.result.emplace(CloudError::undecodable());
        } else {
            // An allowance in a successful reply is reported before the text is returned.
            if (response->quota)
                reportQuota(*response->quota);
            attempt.text = response->text;
            attempt.result.emplace(response->text);
        }
    } else if (sent->status == 429) {
        // A 429 may still carry an allowance, which is stored even though this chunk failed.
        ProxyErrorClassifier::LimitVerdict verdict = ProxyErrorClassifier::classifyLimit(sent->body);
        if (verdict.quota)
            reportQuota(*verdict.quota);
        attempt.result.emplace(CloudError(std::move(verdict.error)));
    } else {
        // Classified, and so logged, even when an Opus refusal leaves the result empty.
        ProxyError classified = ProxyErrorClassifier::classify(sent->status, sent->body);
        // Audio refused as Ogg Opus is no answer yet: the pipeline sends it again as WAV.
        if (!(opus && ErrorResponse::reasonOf(sent->body) == QStringLiteral("bad_audio")))
            attempt.result.emplace(CloudError(std::move(classified)));
    }
    co_return attempt;
}

QCoro::Task<Result<BackendReply, NetworkError>> ProxyService::sendCorrection(QByteArray body)
{
    const QString function(ProxyWire::correctFunction);
    std::optional<QNetworkRequest> request = co_await makeRequest(function, {}, 15);
    if (!request) {
        // An unconfigured backend is reported as the non-transient kind other, so correct does not
        // send again.
        Result<BackendReply, NetworkError> none(NetworkError {NetworkError::Kind::other});
        co_return none;
    }
    request->setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(ProxyWire::jsonContentType));
    const QByteArray method = QByteArrayLiteral("POST");
    Result<BackendReply, NetworkError> sent = co_await Backend::send(*request, method, body);
    co_return sent;
}

QCoro::Task<QString> ProxyService::correct(QString text)
{
    const std::shared_ptr<ProxyService> self = shared_from_this();
    const QString trimmed = text.trimmed();
    // Blank text is returned as given, untrimmed, without a request.
    if (trimmed.isEmpty())
        co_return text;
    const ProxyOptions options = m_options();
    if (!options.backend.isConfigured())
        co_return text;
    const QByteArray body = CorrectionRequest {trimmed, options.english}.toJson();

    const Result<BackendReply, NetworkError> first = co_await sendCorrection(body);
    std::optional<Result<BackendReply, NetworkError>> reply;
    reply.emplace(first);
    // Only a transient network failure gets one more attempt; an HTTP error reply is never resent.
    if (!first.ok() && first.error().isTransient()) {
        // Sent again at once, unmarked: the correction is cheap and the user is waiting.
        const Result<BackendReply, NetworkError> second = co_await sendCorrection(body);
        reply.emplace(second);
    }
    // Any failure, a non-200 status or an unreadable body leaves the original text, so the user's
    // words are kept.
    QString corrected = text;
    if (reply->ok() && (*reply)->status == 200) {
        const std::optional<CorrectionResponse> response = CorrectionResponse::decode((*reply)->body);
        if (response)
            corrected = response->text;
    }
    co_return corrected;
}

QCoro::Task<bool> ProxyService::probeQuota()
{
    const std::shared_ptr<ProxyService> self = shared_from_this();
    const QString function(ProxyWire::transcribeFunction);
    std::optional<QNetworkRequest> request = co_await makeRequest(function, {}, 12);
    // False when unconfigured, on a network failure, on any status but 200, or on an unreadable
    // body; true only after the allowance was reported.
    if (!request)
        co_return false;
    // A GET to the transcription function with no body asks only for the allowance.
    const QByteArray method = QByteArrayLiteral("GET");
    const Result<BackendReply, NetworkError> sent = co_await Backend::send(*request, method);
    if (!sent || sent->status != 200)
        co_return false;
    const std::optional<QuotaProbeResponse> response = QuotaProbeResponse::decode(sent->body);
    if (!response)
        co_return false;
    reportQuota(response->quota);
    co_return true;
}

QCoro::Task<> ProxyService::recordConsent(bool consent, QString source)
{
    const std::shared_ptr<ProxyService> self = shared_from_this();
    const QString function(ProxyWire::consentFunction);
    std::optional<QNetworkRequest> request = co_await makeRequest(function, {}, 8);
    if (!request)
        co_return;
    request->setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(ProxyWire::jsonContentType));
    const QByteArray method = QByteArrayLiteral("POST");
    const QByteArray json = ConsentEvent {consent, source}.toJson();
    // The consent reply is not examined; a failure is not retried.
    co_await Backend::send(*request, method, json);
}

QCoro::Task<> ProxyService::reportPerformance(PerformanceReport report)
{
    const std::shared_ptr<ProxyService> self = shared_from_this();
    const ProxyOptions options = m_options();
    if (!options.backend.isConfigured())
        co_return;
    // Built without makeRequest: always the anonymous key, no token wait, and no platform, device
    // or time-zone headers.
    QNetworkRequest request = Backend::request(options.backend.functionURL(QString(ProxyWire::performanceFunction)), 5);
    request.setRawHeader(ProxyWire::authorizationHeader, ProxyWire::bearer(options.backend.anonKey));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(ProxyWire::jsonContentType));
    const QByteArray json = report.toJson();
    const QByteArray method = QByteArrayLiteral("POST");
    co_await Backend::send(request, method, json);
}

QCoro::Task<std::optional<QNetworkRequest>> ProxyService::makeRequest(
    QString name, Headers extraHeaders, double timeoutSeconds)
{
    const ProxyOptions options = m_options();
    if (!options.backend.isConfigured())
        co_return std::nullopt;
    QNetworkRequest request = Backend::request(options.backend.functionURL(name), timeoutSeconds);
    for (const auto& [header, value] : extraHeaders)
        request.setRawHeader(header, value);
    request.setRawHeader(ProxyWire::platformHeader, ProxyWire::platform);

    QString token;
    const std::shared_ptr<AccessTokenProvider> tokens = options.tokens;
    if (tokens)
        token = co_await tokens->accessToken();
    // Read again: the token may have taken a while, and the key and device go out as they are now.
    const ProxyOptions now = m_options();
    if (token.isEmpty())
        token = now.backend.anonKey;
    request.setRawHeader(ProxyWire::authorizationHeader, ProxyWire::bearer(token));
    // Without a device-id function the header is sent with an empty value.
    request.setRawHeader(ProxyWire::deviceHeader, now.deviceID ? now.deviceID().toUtf8() : QByteArray());
    request.setRawHeader(ProxyWire::timeZoneHeader, QTimeZone::systemTimeZoneId());
    co_return request;
}
