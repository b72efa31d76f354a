/*
 * Splits a sample buffer into contiguous chunks no longer than a maximum, cutting in the middle of
 * a pause where it can. findPauses marks 480-sample frames (30 ms at 16 kHz) whose RMS is below
 * the threshold and keeps silent runs of at least 15 frames. plan then walks forward, and for each
 * chunk takes the last pause midpoint that fits. At the end it folds a tail shorter than one
 * second into the previous chunk.
 */
#include "kit/audio/AudioChunkPlanner.h"

#include "kit/audio/CaptureRate.h"

#include <array>
#include <cmath>

namespace AudioChunkPlanner {

namespace {

constexpr qsizetype frameLength = 480;
constexpr float silenceThreshold = 0.0025f;
constexpr qsizetype minimumPauseFrames = 15;
// Eight seconds at 16 kHz: a pause closer than this to the chunk start is never used as a cut,
// which keeps chunks from getting tiny.
constexpr qsizetype minimumChunkSamples = 128000;
// One second.
constexpr qsizetype shortestTail = captureSampleRate;

struct SilenceRun {
    qsizetype first;
    qsizetype end;
};

// Single precision, in eight running sums so that an hour is not bound by one chain of additions.
float sumOfSquares(const float* frame)
{
    static_assert(frameLength % 8 == 0);
    std::array<float, 8> lanes {};
    for (qsizetype j = 0; j < frameLength; j += 8)
        for (size_t k = 0; k < 8; ++k)
            lanes[k] += frame[j + qsizetype(k)] * frame[j + qsizetype(k)];
    return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
}

std::vector<SilenceRun> findPauses(std::span<const float> samples)
{
    std::vector<SilenceRun> runs;
    const qsizetype frames = qsizetype(samples.size()) / frameLength;
    qsizetype openFirst = -1;
    for (qsizetype i = 0; i < frames; ++i) {
        const bool silent
            = std::sqrt(sumOfSquares(samples.data() + i * frameLength) / float(frameLength)) < silenceThreshold;
        if (silent) {
            if (openFirst < 0)
                openFirst = i;
        } else if (openFirst >= 0) {
            if (i - openFirst >= minimumPauseFrames)
                runs.push_back({openFirst, i});
            openFirst = -1;
        }
    }
    // A silent run that reaches the last whole frame is closed at frames here; leftover samples
    // past the last whole frame are never examined.
    if (openFirst >= 0 && frames - openFirst >= minimumPauseFrames)
        runs.push_back({openFirst, frames});
    return runs;
}

} // namespace

std::vector<ChunkRange> plan(std::span<const float> samples, qsizetype maxChunkSamples)
{
    const qsizetype length = qsizetype(samples.size());
    if (maxChunkSamples >= length)
        return {ChunkRange {0, length}};
    // A non-positive maximum would never advance; treat it as the smallest useful one.
    const qsizetype maximum = std::max<qsizetype>(maxChunkSamples, 1);

    const std::vector<SilenceRun> runs = findPauses(samples);
    std::vector<ChunkRange> ranges;
    qsizetype start = 0;
    while (start < length) {
        const qsizetype limit = start + maximum;
        if (limit >= length) {
            ranges.push_back({start, length});
            break;
        }
        qsizetype cut = limit;
        for (const SilenceRun& run : runs) {
            // Example: a run over frames 100 to 120 gives point 110 × 480 = 52 800; integer
            // division rounds the midpoint down to a frame boundary.
            const qsizetype point = (run.first + run.end) / 2 * frameLength;
            if (point > start + minimumChunkSamples && point <= limit)
                cut = point;
        }
        ranges.push_back({start, cut});
        start = cut;
    }

    if (ranges.size() >= 2 && ranges.back().end - ranges.back().start < shortestTail) {
        ranges.pop_back();
        ranges.back().end = length;
    }
    return ranges;
}

} // namespace AudioChunkPlanner
