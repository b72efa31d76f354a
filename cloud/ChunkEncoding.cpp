/*
 * Turns one chunk of samples into its JSON upload body, trying Ogg Opus first when asked and
 * falling back to WAV, and cuts ranges into pieces that each fit one WAV upload. The result echoes
 * the Opus choice and settings so a caller can tell whether an encoding made early still applies.
 */
#include "ChunkEncoding.h"

#include "cloud/wire/TranscriptionRequest.h"

#include "kit/audio/OpusEncoder.h"
#include "kit/audio/WavEncoder.h"
#include "kit/core/Result.h"

namespace ChunkEncoding {

Encoded encode(std::span<const float> samples, bool tryOpus, const Settings& settings, const QString& quality,
    bool applyCorrection)
{
    Encoded chunk;
    chunk.triedOpus = tryOpus;
    chunk.settings = settings;
    TranscriptionRequest request;
    if (tryOpus) {
        Result<QByteArray, EncodeError> encoded = OpusEncoder::encode(samples, opusBitRate);
        if (encoded) {
            request.audio = std::move(encoded).value();
            request.opus = true;
        }
    }
    // A failed Opus encoding falls through to WAV. A WAV chunk over wavChunkSamples comes back
    // with needsSplit and no body; Opus chunks have no length limit here.
    if (!request.opus) {
        if (qsizetype(samples.size()) > wavChunkSamples) {
            chunk.needsSplit = true;
            return chunk;
        }
        request.audio = WavEncoder::encode(samples);
    }
    request.languages = settings.languages;
    request.quality = quality;
    request.english = settings.english;
    request.correct = applyCorrection;
    request.phrases = settings.phrases;
    chunk.opus = request.opus;
    chunk.body = request.toJson();
    return chunk;
}

std::vector<AudioChunkPlanner::ChunkRange> splitForWav(AudioChunkPlanner::ChunkRange range)
{
    const qsizetype length = range.end - range.start;
    if (length <= wavChunkSamples)
        return {range};
    // E.g. 1,700,000 samples: n = 3, base = 566,666, longer = 2, giving pieces of 566,667, 566,667
    // and 566,666, none over wavChunkSamples.
    const qsizetype n = (length + wavChunkSamples - 1) / wavChunkSamples;
    const qsizetype base = length / n;
    const qsizetype longer = length % n;
    std::vector<AudioChunkPlanner::ChunkRange> pieces;
    qsizetype at = range.start;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype size = base + (i < longer ? 1 : 0);
        pieces.push_back({at, at + size});
        at += size;
    }
    return pieces;
}

} // namespace ChunkEncoding
