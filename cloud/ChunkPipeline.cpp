/*
 * Lane coroutines share one cursor over the planned ranges, and each encodes, sends and retries
 * its chunk into a results slot that run joins in plan order. While a request waits on the
 * network, the lane starts worker-thread encodings of the next round, and a pass reuses one only
 * if its Opus choice and settings still match. A refusal of Ogg Opus is kept in the shared Memory,
 * and that chunk is redone as WAV.
 */
#include "ChunkPipeline.h"

#include "MonotonicClock.h"
#include "RetryPolicy.h"

#include "kit/audio/CaptureRate.h"
#include "kit/audio/OpusEncoder.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QtConcurrent>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

// Coroutine bodies here stay plain (named locals, no awaits inside conditions or range-for over
// temporaries): GCC 12 miscompiles some of those forms and destroys locals twice.

namespace {

std::span<const float> rangeOf(std::span<const float> samples, AudioChunkPlanner::ChunkRange range)
{
    return samples.subspan(size_t(range.start), size_t(range.end - range.start));
}

} // namespace

size_t ChunkPipeline::lanesFor(MeravoxTranscriptionQuality quality)
{
    return quality == MeravoxTranscriptionQuality::fast ? 3 : 2;
}

ChunkPipeline::ChunkPipeline(
    Memory& memory, Sender send, SettingsSource settings, MeravoxTranscriptionQuality quality, bool applyCorrection)
    : m_memory(memory)
    , m_send(std::move(send))
    , m_settings(std::move(settings))
    , m_quality(rawValue(quality))
    , m_lanes(lanesFor(quality))
    , m_applyCorrection(applyCorrection)
{
}

// opusRefused lives in Memory, which outlasts the run, so once the backend has refused Ogg Opus,
// later runs split for WAV from the start.
bool ChunkPipeline::willUseOpus() const
{
    return OpusEncoder::isAvailable() && !m_memory.opusRefused;
}

QCoro::Task<ChunkPipeline::ChunkResult> ChunkPipeline::run(
    std::span<const float> samples, std::vector<ChunkRange> ranges)
{
    // Opus is off from the start, so every range is cut beforehand to fit one WAV upload; ranges
    // planned for Opus that end up as WAV are split in transcribePieces instead.
    if (!willUseOpus()) {
        std::vector<ChunkRange> split;
        for (const ChunkRange range : ranges)
            for (const ChunkRange piece : ChunkEncoding::splitForWav(range))
                split.push_back(piece);
        ranges = std::move(split);
    }
    const double jobStart = MonotonicClock::uptimeSeconds();

    m_ranges = std::move(ranges);
    m_results.resize(m_ranges.size());
    m_prepared.resize(m_ranges.size());
    std::vector<QCoro::Task<>> lanes;
    // One lane at most per range; with no ranges no lane runs and the result is an empty text.
    for (size_t i = 0; i < std::min(m_lanes, m_ranges.size()); ++i)
        lanes.push_back(runLane(samples, jobStart));
    for (QCoro::Task<>& lane : lanes)
        co_await lane;
    // An encoding prepared for a chunk that never started still reads the samples: let it end.
    for (size_t i = 0; i < m_prepared.size(); ++i) {
        if (!m_prepared[i])
            continue;
        QFuture<ChunkEncoding::Encoded> pending = *m_prepared[i];
        co_await pending;
    }

    std::optional<CloudError> failure;
    QStringList texts;
    // Chunks that never started have no result and are skipped. For example, a timeout at chunk 1
    // and limitReached at chunk 3 yield limitReached, because that kind replaces the earlier
    // failure and ends the scan.
    for (const std::optional<ChunkResult>& r : m_results) {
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
    ChunkResult result = failure ? ChunkResult(*failure) : ChunkResult(texts.join(QLatin1Char(' ')));
    co_return result;
}

// One lane: takes the next range until none is left or a chunk has failed.
QCoro::Task<> ChunkPipeline::runLane(std::span<const float> samples, double jobStart)
{
    // Lanes share one thread and take their index before any await, so no two lanes take the same
    // chunk; a failure stops new chunks, but those in flight still finish.
    while (!m_failed && m_next < m_ranges.size()) {
        const size_t index = m_next++;
        // The next round, one chunk per lane.
        auto prepareNext = [this, samples] {
            // Encodes the m_lanes chunks after the cursor, skipping any already started: with the
            // cursor at 3 and two lanes, chunks 3 and 4. The Opus choice and settings are read
            // now, so encodeAndSend checks them again later.
            const size_t end = std::min(m_next + m_lanes, m_ranges.size());
            for (size_t upcoming = m_next; upcoming < end && !m_failed; ++upcoming) {
                if (m_prepared[upcoming])
                    continue;
                m_prepared[upcoming] = QtConcurrent::run(ChunkEncoding::encode, rangeOf(samples, m_ranges[upcoming]),
                    willUseOpus(), m_settings(), m_quality, m_applyCorrection);
            }
        };
        const std::span<const float> chunk = rangeOf(samples, m_ranges[index]);
        const Prepared ahead = m_prepared[index];
        ChunkResult r = co_await transcribeChunk(chunk, jobStart, ahead, prepareNext);
        if (!r)
            m_failed = true;
        m_results[index] = std::move(r);
    }
}

QCoro::Task<ChunkPipeline::ChunkResult> ChunkPipeline::transcribeChunk(
    std::span<const float> samples, double jobStart, Prepared ahead, std::function<void()> encoded)
{
    // An empty outcome means Opus was refused and opusRefused is now set, so this pass encodes
    // WAV. It gets no prepared encoding and no callback because the first pass already ran it
    // before sending.
    std::optional<ChunkResult> outcome = co_await encodeAndSend(samples, jobStart, ahead, encoded);
    if (!outcome) {
        // Refused as Ogg Opus: the same chunk from the start, now as WAV, with a fresh retry.
        outcome = co_await encodeAndSend(samples, jobStart, std::nullopt, {});
    }
    // WAV is never refused as Opus; the guard only keeps a broken backend from looping.
    ChunkResult result = outcome ? std::move(*outcome)
                                 : ChunkResult(CloudError(ProxyError::rejected(ProxyError::Rejection::unreadable)));
    co_return result;
}

// A WAV chunk too long for one upload: its pieces one after another, texts joined.
QCoro::Task<ChunkPipeline::ChunkResult> ChunkPipeline::transcribePieces(std::span<const float> samples, double jobStart)
{
    // Each piece fits one WAV upload, so its own pass never splits again; pieces go one at a time
    // and the first failure ends the rest.
    const std::vector<ChunkRange> pieces = ChunkEncoding::splitForWav({0, qsizetype(samples.size())});
    QStringList texts;
    std::optional<CloudError> failure;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::span<const float> piece = rangeOf(samples, pieces[i]);
        const ChunkResult r = co_await transcribeChunk(piece, jobStart);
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

// One pass of a chunk: cache, encoding, the request and at most one retry. Empty when the backend
// refused the Ogg Opus upload.
QCoro::Task<std::optional<ChunkPipeline::ChunkResult>> ChunkPipeline::encodeAndSend(
    std::span<const float> samples, double jobStart, Prepared ahead, std::function<void()> onEncoded)
{
    // Settings are read once per pass, for both the key and the encoding. A cache hit returns
    // before onEncoded runs, so no next round is prepared from it.
    const ChunkEncoding::Settings settings = m_settings();
    const ChunkTextCache::Key key = ChunkTextCache::makeKey(
        samples, m_quality, m_applyCorrection, settings.languages, settings.english, settings.phrases);
    const std::optional<QString> cached = m_memory.cache.lookup(key);
    std::optional<ChunkResult> outcome;
    if (cached) {
        outcome.emplace(*cached);
        co_return outcome;
    }

    const bool tryOpus = willUseOpus();
    ChunkEncoding::Encoded encoded;
    bool encodedNow = false;
    if (ahead) {
        QFuture<ChunkEncoding::Encoded> early = *ahead;
        encoded = co_await early;
        // Quality and correction are fixed for the pipeline, so only the Opus choice and settings
        // are compared; a stale encoding is still awaited, then redone.
        encodedNow = encoded.triedOpus == tryOpus && encoded.settings == settings;
    }
    if (!encodedNow) {
        QFuture<ChunkEncoding::Encoded> encoding
            = QtConcurrent::run(ChunkEncoding::encode, samples, tryOpus, settings, m_quality, m_applyCorrection);
        encoded = co_await encoding;
    }

    // The joined text of the pieces is cached under the whole chunk's key as well as under each
    // piece's own.
    if (encoded.needsSplit) {
        const ChunkResult joined = co_await transcribePieces(samples, jobStart);
        if (joined.ok())
            m_memory.cache.store(key, *joined);
        outcome.emplace(joined);
        co_return outcome;
    }

    if (onEncoded)
        onEncoded();
    const double timeout
        = RetryPolicy::requestTimeout(m_applyCorrection, double(samples.size()) / double(captureSampleRate));
    const double attemptStart = MonotonicClock::uptimeSeconds();
    Attempt attempt = co_await m_send(encoded.body, encoded.opus, timeout, false);
    bool retry = false;
    // Only a retryable error gets a second attempt, and only if shouldRetry allows it given the
    // time spent on this attempt and on the job. That attempt comes one second later with the same
    // body. An error that gets no further attempt goes through finalConversion.
    if (attempt.result && !attempt.result->ok() && RetryPolicy::isRetryable(attempt.result->error())) {
        const double now = MonotonicClock::uptimeSeconds();
        retry = RetryPolicy::shouldRetry(0, now - attemptStart, now - jobStart);
        if (!retry)
            attempt.result.emplace(RetryPolicy::finalConversion(attempt.result->error()));
    }
    if (retry) {
        co_await QCoro::sleepFor(1s);
        attempt = co_await m_send(encoded.body, encoded.opus, timeout, true);
        if (attempt.result && !attempt.result->ok() && RetryPolicy::isRetryable(attempt.result->error()))
            attempt.result.emplace(RetryPolicy::finalConversion(attempt.result->error()));
    }

    // No result means Opus was refused; prepared Opus encodings of other chunks then fail the
    // match check and are redone as WAV.
    if (!attempt.result) {
        m_memory.opusRefused = true;
        co_return outcome;
    }
    if (attempt.result->ok())
        m_memory.cache.store(key, attempt.text);
    outcome = std::move(attempt.result);
    co_return outcome;
}
