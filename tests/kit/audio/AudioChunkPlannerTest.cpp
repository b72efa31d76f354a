/*
 * Checks AudioChunkPlanner::plan, which splits a 16 000-sample-per-second buffer into contiguous
 * ChunkRange spans, with the expected ranges showing cuts in the middle of long enough pauses.
 * speechWithPauses builds each input by overwriting frame-aligned spans of a speech-like signal
 * with a constant level. The parameterised table compares each exact plan, and a second test
 * checks properties every plan must keep across several lengths and maxima.
 */
#include "kit/audio/AudioChunkPlanner.h"
#include "AudioTestSignals.h"

#include <gtest/gtest.h>

#include <ostream>

using AudioChunkPlanner::ChunkRange;

namespace {

constexpr qsizetype second = 16000;
// Pauses are placed in whole frames of 480 samples, 30 ms at this rate.
constexpr qsizetype frame = 480;
// The usual maximum chunk, 58 s (928 000 / 16 000).
constexpr qsizetype maxChunk = 928000;

// Position and length are in frames; speechWithPauses multiplies by frame to reach samples.
struct Pause {
    qsizetype firstFrame;
    qsizetype frames;
    float level = 0.0f; // constant sample value inside the pause
};

// For each pause, samples [firstFrame × 480, (firstFrame + frames) × 480) are overwritten, so
// frame 1000 with 20 frames covers samples 480 000 to 489 599.
std::vector<float> speechWithPauses(qsizetype length, std::vector<Pause> pauses)
{
    std::vector<float> samples = AudioTestSignals::speechLike(size_t(length));
    for (const Pause& pause : pauses)
        for (qsizetype i = pause.firstFrame * frame; i < (pause.firstFrame + pause.frames) * frame; ++i)
            samples[size_t(i)] = pause.level;
    return samples;
}

// One row: the length and pauses that build the input, the maximum given to plan, and the exact
// ranges expected, each end equal to the next start.
struct PlanCase {
    const char* name;
    qsizetype length;
    std::vector<Pause> pauses;
    qsizetype maximum;
    std::vector<ChunkRange> expected;
};

// Names the case in test output (the default prints its raw bytes).
void PrintTo(const PlanCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlanTable : public testing::TestWithParam<PlanCase> { };

TEST_P(PlanTable, CutsWhereExpected)
{
    const PlanCase& c = GetParam();
    const std::vector<float> samples = speechWithPauses(c.length, c.pauses);
    EXPECT_EQ(AudioChunkPlanner::plan(samples, c.maximum), c.expected);
}

// In pauseAt30s the pause spans frames 1000 to 1019, so the cut lands at middle frame 1010 × 480 =
// 484 800. The next chunk takes a full 928 000 to 1 412 800, and the 27 200-sample remainder stays
// separate. In tailMergedAt58_5s the 8 000 samples past the maximum are under a second and join
// one chunk. A 15-frame pause cuts at frame 1007; 14 frames are ignored.
INSTANTIATE_TEST_SUITE_P(AudioChunkPlanner, PlanTable,
    testing::Values(PlanCase {"empty", 0, {}, maxChunk, {{0, 0}}},
        PlanCase {"exactlyMaximum", maxChunk, {}, maxChunk, {{0, maxChunk}}},
        PlanCase {"continuous60s", 60 * second, {}, maxChunk, {{0, 928000}, {928000, 960000}}},
        PlanCase {"tailMergedAt58_5s", 936000, {}, maxChunk, {{0, 936000}}},
        PlanCase {"tailOfExactlyOneSecondStays", maxChunk + second, {}, maxChunk,
            {{0, maxChunk}, {maxChunk, maxChunk + second}}},
        // Frames 1000…1019: middle frame 1010.
        PlanCase {
            "pauseAt30s", 90 * second, {{1000, 20}}, maxChunk, {{0, 484800}, {484800, 1412800}, {1412800, 1440000}}},
        PlanCase {"fourteenFramePauseIgnored", 90 * second, {{1000, 14}}, maxChunk, {{0, 928000}, {928000, 1440000}}},
        PlanCase {"fifteenFramePauseUsed", 90 * second, {{1000, 15}}, maxChunk,
            {{0, 1007 * frame}, {1007 * frame, 1007 * frame + maxChunk}, {1007 * frame + maxChunk, 1440000}}},
        PlanCase {"laterOfTwoPausesChosen", 70 * second, {{500, 20}, {1500, 20}}, maxChunk,
            {{0, 1510 * frame}, {1510 * frame, 70 * second}}},
        // Middle at frame 266 = sample 127 680, not beyond the first 8 s.
        PlanCase {"pauseInFirstEightSecondsIgnored", 70 * second, {{256, 20}}, maxChunk,
            {{0, maxChunk}, {maxChunk, 70 * second}}},
        // Middle at frame 267 = sample 128 160, just beyond 8 s.
        PlanCase {"pauseJustAfterEightSecondsUsed", 70 * second, {{257, 20}}, maxChunk,
            {{0, 267 * frame}, {267 * frame, 267 * frame + maxChunk}, {267 * frame + maxChunk, 70 * second}}},
        // Middle at frame 1940 = sample 931 200, beyond the window.
        PlanCase {
            "pauseBeyondMaximumIgnored", 70 * second, {{1930, 20}}, maxChunk, {{0, maxChunk}, {maxChunk, 70 * second}}},
        // rms 0.0024 is silence, 0.0026 is not.
        PlanCase {"quietBelowThresholdIsPause", 90 * second, {{1000, 20, 0.0024f}}, maxChunk,
            {{0, 484800}, {484800, 1412800}, {1412800, 1440000}}},
        PlanCase {"quietAboveThresholdIsSpeech", 90 * second, {{1000, 20, 0.0026f}}, maxChunk,
            {{0, 928000}, {928000, 1440000}}},
        // A pause running to the last whole frame is still a pause.
        PlanCase {"pauseAtEndOfBuffer", 40 * second + 100, {{1233, 100}}, 40 * second,
            {{0, 1283 * frame}, {1283 * frame, 40 * second + 100}}}),
    [](const testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// Whatever the input, a plan covers the buffer contiguously and keeps every chunk within the
// maximum, except the last, which may exceed it by a merged tail of less than a second.
TEST(AudioChunkPlanner, PlansAreContiguousAndBounded)
{
    // One of the lengths, 137 s plus 77 samples, does not end on a frame boundary.
    for (const qsizetype maximum : {qsizetype(20 * second), qsizetype(maxChunk)}) {
        for (const qsizetype length : {qsizetype(61 * second), qsizetype(137 * second + 77), qsizetype(300 * second)}) {
            std::vector<Pause> pauses;
            // Pauses every 977 frames from frame 300, each 15 to 44 frames long (15 + f % 30), so
            // each is at least the 15 frames fifteenFramePauseUsed shows is enough to cut at.
            for (qsizetype f = 300; f + 40 < length / frame; f += 977)
                pauses.push_back({f, 15 + f % 30});
            const std::vector<float> samples = speechWithPauses(length, pauses);
            const auto plan = AudioChunkPlanner::plan(samples, maximum);
            ASSERT_FALSE(plan.empty());
            EXPECT_EQ(plan.front().start, 0);
            EXPECT_EQ(plan.back().end, length);
            for (size_t i = 0; i < plan.size(); ++i) {
                const qsizetype size = plan[i].end - plan[i].start;
                if (i > 0) {
                    EXPECT_EQ(plan[i].start, plan[i - 1].end);
                }
                EXPECT_GT(size, 0);
                // Only the last chunk may pass the maximum, and then by less than a second of
                // merged tail.
                EXPECT_LT(size, maximum + second) << "chunk " << i;
                if (i + 1 < plan.size()) {
                    EXPECT_LE(size, maximum) << "chunk " << i;
                }
                // With more than one chunk, every piece, the last included, must be at least a
                // second long.
                if (plan.size() > 1) {
                    EXPECT_GE(size, second) << "chunk " << i;
                }
            }
        }
    }
}

} // namespace
