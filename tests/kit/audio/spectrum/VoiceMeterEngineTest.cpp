/*
 * Tests VoiceMeterEngine by driving it tick by tick from a scripted source. start picks the frame
 * interval and noise-floor sizes from its flag and clears the gate, floor and bars. Each tick
 * reads one sample, updates the floor, the gate and the mirrored bars, and emits barsChanged. The
 * last case lets the engine's own timer call tick.
 */
#include "kit/audio/spectrum/VoiceMeterEngine.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A data source the test scripts between ticks.
struct ScriptedSource {
    // The lambda captures this, so changes made between ticks are seen; data is declared before
    // the engine in each test, so it outlives the engine.
    std::vector<float> spectrum = std::vector<float>(14, 0.0f);
    double level = 0;
    VoiceMeterEngine::SampleSource source()
    {
        return [this] { return VoiceMeterSample {spectrum, level}; };
    }
};

} // namespace

TEST(VoiceMeterEngine, StartResetsAndPicksTheFrameInterval)
{
    ScriptedSource data;
    VoiceMeterEngine engine;
    engine.start(data.source(), true);
    // The true flag gives 50 ms frames, matching a 0.05 s estimator with segments of 20 and a ring
    // of 10; false gives 17 ms, about 1/60 s.
    EXPECT_EQ(engine.intervalMilliseconds(), 50);
    EXPECT_EQ(engine.noiseFloor().segmentLength(), 20);
    EXPECT_EQ(engine.noiseFloor().ringLength(), 10);

    data.level = 0.95;
    data.spectrum.assign(14, 0.5f);
    engine.tick();
    EXPECT_GT(engine.gate(), 0);

    // Restarting must clear what the previous run built up: gate, floor readiness and bars.
    engine.start(data.source(), false);
    EXPECT_EQ(engine.intervalMilliseconds(), 17);
    EXPECT_EQ(engine.noiseFloor().segmentLength(), 60);
    EXPECT_EQ(engine.noiseFloor().ringLength(), 30);
    EXPECT_EQ(engine.gate(), 0);
    EXPECT_FALSE(engine.noiseFloor().ready());
    for (double bar : engine.bars())
        EXPECT_EQ(bar, 0.0);

    engine.stop();
    EXPECT_FALSE(engine.isRunning());
}

TEST(VoiceMeterEngine, IgnoresTicksWithoutUsableData)
{
    ScriptedSource data;
    VoiceMeterEngine engine;
    engine.start(data.source(), false);
    QSignalSpy published(&engine, &VoiceMeterEngine::barsChanged);

    engine.tick(); // level 0: the estimator is not ready yet
    EXPECT_FALSE(engine.noiseFloor().ready());
    data.level = 0.9;
    // 13 bands instead of 14: the whole sample is ignored, so the floor stays unready and nothing
    // is published.
    data.spectrum.resize(13); // a malformed spectrum is skipped whole
    engine.tick();
    EXPECT_FALSE(engine.noiseFloor().ready());
    EXPECT_EQ(published.count(), 0);

    data.spectrum.resize(14);
    engine.tick();
    EXPECT_TRUE(engine.noiseFloor().ready());
    EXPECT_EQ(published.count(), 1);
}

// A steady level is its own floor, so only the loudness term can open the gate.
TEST(VoiceMeterEngine, LoudInputOpensTheGateWhateverTheFloor)
{
    struct Case {
        double level;
        float target;
    };
    // Levels up to 0.8 keep the gate shut, 0.86 gives 0.5^1.6, and 0.92 or above saturates at 1.
    for (const Case c : {Case {0.5, 0.0f}, Case {0.8, 0.0f}, Case {0.86, std::pow(0.5f, 1.6f)}, Case {0.92, 1.0f},
             Case {1.0, 1.0f}, Case {3.0, 1.0f}}) {
        ScriptedSource data;
        data.level = c.level;
        VoiceMeterEngine engine;
        engine.start(data.source(), false);
        engine.tick();
        // The first tick moves the gate 60 % of the way from 0, e.g. 0.6 for a target of 1; 60
        // more ticks bring it within 1e-4.
        EXPECT_NEAR(engine.gate(), 0.6f * c.target, 1e-5) << "level " << c.level;
        for (int i = 0; i < 60; ++i)
            engine.tick();
        EXPECT_NEAR(engine.gate(), c.target, 1e-4) << "level " << c.level;
    }
}

TEST(VoiceMeterEngine, VoiceAboveTheFloorOpensTheGateAndSilenceClosesItSlowly)
{
    ScriptedSource data;
    VoiceMeterEngine engine;
    engine.start(data.source(), false);
    data.level = 0.2;
    for (int i = 0; i < 10; ++i)
        engine.tick();
    EXPECT_EQ(engine.gate(), 0);

    data.level = 0.7; // v = 0.5 / 0.8 = 0.625 → voice = min(1, 2.8 × (0.505 / 0.88)^1.8)
    engine.tick();
    const float voice = std::min(1.0f, 2.8f * std::pow((0.625f - 0.12f) / 0.88f, 1.8f));
    EXPECT_NEAR(engine.gate(), 0.6f * voice, 1e-5);

    data.level = 0.2;
    const float before = engine.gate();
    engine.tick();
    // Silence lets the gate fall by a factor of 0.8 per tick instead of all at once.
    EXPECT_NEAR(engine.gate(), before * 0.8f, 1e-5);
}

TEST(VoiceMeterEngine, BarsMirrorTheBandsWithTheLowestInTheMiddle)
{
    ScriptedSource data;
    VoiceMeterEngine engine;
    engine.start(data.source(), false);
    data.level = 0.1;
    engine.tick(); // floors drop to the silent spectrum

    for (int i = 0; i < 14; ++i)
        data.spectrum[i] = 0.01f * static_cast<float>(i + 1);
    data.level = 0.95;
    engine.tick();

    const float gate = engine.gate();
    ASSERT_NEAR(gate, 0.6f, 1e-5);
    const auto& bars = engine.bars();
    for (int i = 0; i < 14; ++i) {
        const float s = data.spectrum[i];
        // The floor crept up from 0 by 0.15 % of s; the peak stays below 0.28.
        const double expected = gate * 0.6f * (s * (1 - 0.0015f) / 0.28f);
        // Band i sits at 13 − i on the left and 14 + i on the right, so band 0 holds the middle
        // pair 13 and 14, and band 13 holds the outer bars 0 and 27.
        EXPECT_NEAR(bars[13 - i], expected, 1e-6) << "band " << i << " left";
        EXPECT_NEAR(bars[14 + i], expected, 1e-6) << "band " << i << " right";
    }
    // Band 0 has the smallest spectrum value, so the middle bar is lower than the outer one.
    EXPECT_LT(bars[13], bars[0]);
}

TEST(VoiceMeterEngine, TimerPollsTheSource)
{
    ScriptedSource data;
    data.level = 0.5;
    VoiceMeterEngine engine;
    QSignalSpy published(&engine, &VoiceMeterEngine::barsChanged);
    engine.start(data.source(), false);
    // Nothing calls tick here, so a publish within 2 s can only come from the timer.
    EXPECT_TRUE(published.wait(2000));
    EXPECT_TRUE(engine.noiseFloor().ready());
}
