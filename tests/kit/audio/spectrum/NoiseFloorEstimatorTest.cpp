#include "kit/audio/spectrum/NoiseFloorEstimator.h"

#include <gtest/gtest.h>

namespace {

// Feeds `count` inputs of `value`, returning the last floor.
float feed(NoiseFloorEstimator& estimator, float value, int count)
{
    std::optional<float> floor;
    for (int i = 0; i < count; ++i)
        floor = estimator.update(value);
    return floor.value_or(-1);
}

} // namespace

TEST(NoiseFloorEstimator, WaitsForTheFirstPositiveInput)
{
    NoiseFloorEstimator estimator;
    EXPECT_EQ(estimator.update(0), std::nullopt);
    EXPECT_EQ(estimator.update(-0.2f), std::nullopt);
    EXPECT_FALSE(estimator.ready());
    EXPECT_EQ(estimator.update(0.3f), 0.3f);
    EXPECT_TRUE(estimator.ready());
    // Once ready, silence is an input like any other.
    EXPECT_TRUE(estimator.update(0).has_value());
}

TEST(NoiseFloorEstimator, FallsByATenthOfTheGapOnceThreeQuietInputsArrive)
{
    NoiseFloorEstimator estimator;
    EXPECT_FLOAT_EQ(feed(estimator, 0.5f, 120), 0.5f);
    // The first two quiet inputs still share a 3-input peak with the loud past.
    EXPECT_FLOAT_EQ(*estimator.update(0.2f), 0.5f);
    EXPECT_FLOAT_EQ(*estimator.update(0.2f), 0.5f);
    float expected = 0.5f;
    for (int i = 0; i < 5; ++i) {
        expected += (0.2f - expected) * 0.1f;
        EXPECT_FLOAT_EQ(*estimator.update(0.2f), expected) << "quiet input " << i + 3;
    }
}

TEST(NoiseFloorEstimator, RisesSlowlyOnlyAfterTheHalfSecondMaximaSettle)
{
    NoiseFloorEstimator estimator;
    feed(estimator, 0.1f, 120);
    // Louder background with a burst every 0.4 s: no half-second window is ever quiet, so the
    // floor keeps to the old background however long this lasts.
    for (int i = 0; i < 600; ++i)
        EXPECT_FLOAT_EQ(*estimator.update(i % 24 == 0 ? 0.9f : 0.3f), 0.1f) << "input " << i;

    // Bursts stop: the floor holds until the oldest burst has left the half-second ring, then
    // creeps up by 2 % of the gap per input.
    float floor = 0.1f;
    int firstRise = -1;
    for (int i = 0; i < 120; ++i) {
        const float next = *estimator.update(0.3f);
        if (next != floor) {
            if (firstRise < 0)
                firstRise = i;
            EXPECT_FLOAT_EQ(next, floor + (0.3f - floor) * 0.02f) << "input " << i;
        }
        floor = next;
    }
    EXPECT_GE(firstRise, 30 - 24);
    EXPECT_LE(firstRise, 30);
    EXPECT_GT(floor, 0.15f);
    EXPECT_LT(floor, 0.3f);
}

TEST(NoiseFloorEstimator, SegmentAndRingFollowTheFrameInterval)
{
    struct Case {
        double interval;
        int segment;
        int ring;
    };
    for (const Case c : {Case {1.0 / 60.0, 60, 30}, Case {0.05, 20, 10}, Case {2.0, 1, 1}}) {
        const NoiseFloorEstimator estimator(c.interval);
        EXPECT_EQ(estimator.segmentLength(), c.segment) << c.interval;
        EXPECT_EQ(estimator.ringLength(), c.ring) << c.interval;
    }
}

// With 20-input segments (reduce motion) a drop in the background is forgotten after five
// segments of 20, not five of 60: the quick history is only four segments deep.
TEST(NoiseFloorEstimator, ShortSegmentsForgetAQuietMomentSooner)
{
    NoiseFloorEstimator estimator(0.05);
    feed(estimator, 0.4f, 40);
    feed(estimator, 0.05f, 3); // a brief quiet spell pulls the floor down
    const float lowered = *estimator.update(0.4f);
    EXPECT_LT(lowered, 0.4f);
    // Four full segments later the quiet spell is still remembered...
    const float held = feed(estimator, 0.4f, 4 * 20 - 1);
    EXPECT_LE(held, lowered);
    // ...and after the fifth it has aged out, so the floor rises again.
    EXPECT_GT(feed(estimator, 0.4f, 40), held);
}
