#include "audio/AudioChunkPlanner.h"

#include <cmath>

namespace AudioChunkPlanner {

namespace {

constexpr qsizetype frameLength = 480;
constexpr float silenceThreshold = 0.0025f;
constexpr qsizetype minimumPauseFrames = 15;
constexpr qsizetype minimumChunkSamples = 128000;
constexpr qsizetype shortestTail = 16000;

struct SilenceRun {
    qsizetype first;
    qsizetype end;
};

std::vector<SilenceRun> findPauses(std::span<const float> samples)
{
    std::vector<SilenceRun> runs;
    const qsizetype frames = qsizetype(samples.size()) / frameLength;
    qsizetype openFirst = -1;
    for (qsizetype i = 0; i < frames; ++i) {
        const float* frame = samples.data() + i * frameLength;
        float sum = 0.0f;
        for (qsizetype j = 0; j < frameLength; ++j)
            sum += frame[j] * frame[j];
        const bool silent = std::sqrt(sum / float(frameLength)) < silenceThreshold;
        if (silent) {
            if (openFirst < 0)
                openFirst = i;
        } else if (openFirst >= 0) {
            if (i - openFirst >= minimumPauseFrames)
                runs.push_back({openFirst, i});
            openFirst = -1;
        }
    }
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
