#include "kit/audio/AudioResampler.h"
#include "AudioTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

double decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// Level of the middle of a resampled tone relative to the input tone's level.
double gainAt(double frequency)
{
    const std::vector<float> input = AudioTestSignals::sine(48000, frequency, 0.5f, 48000.0);
    const std::vector<float> output = AudioResampler::resample(input, 48000.0);
    EXPECT_EQ(output.size(), 16000u);
    return AudioTestSignals::rms(output.data() + 2000, 12000) / (0.5 / std::sqrt(2.0));
}

TEST(AudioResampler, EmptyResults)
{
    const std::vector<float> some(100, 0.25f);
    EXPECT_TRUE(AudioResampler::resample({}, 48000.0).empty());
    for (const double rate :
        {0.0, -16000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(AudioResampler::resample(some, rate).empty()) << rate;
}

TEST(AudioResampler, WithinOneHertzIsReturnedUnchanged)
{
    const std::vector<float> input = AudioTestSignals::sine(1000, 440.0);
    for (const double rate : {16000.0, 16000.5, 15999.0, 16001.0})
        EXPECT_EQ(AudioResampler::resample(input, rate), input) << rate;
    EXPECT_NE(AudioResampler::resample(input, 16001.5), input);
}

TEST(AudioResampler, LengthFollowsTheRateRatio)
{
    const std::vector<float> input(44100, 0.1f);
    EXPECT_EQ(AudioResampler::resample(input, 44100.0).size(), 16000u);
    EXPECT_EQ(AudioResampler::resample(std::vector<float>(22050, 0.1f), 22050.0).size(), 16000u);
    EXPECT_EQ(AudioResampler::resample(std::vector<float>(8000, 0.1f), 8000.0).size(), 16000u);
}

// The converter must run at its best quality: a tone near the new Nyquist frequency keeps its
// level (soxr's low quality loses 13 dB at 7 kHz), and one above it is removed far below what
// the high-quality setting achieves (about 146 dB at 9 kHz).
TEST(AudioResampler, VeryHighQualityPassbandAndStopband)
{
    EXPECT_NEAR(decibels(gainAt(1000.0)), 0.0, 0.01);
    EXPECT_NEAR(decibels(gainAt(7000.0)), 0.0, 0.05);
    EXPECT_LT(decibels(gainAt(9000.0)), -150.0);
}

TEST(AudioResampler, ToneKeepsItsFrequency)
{
    const std::vector<float> output
        = AudioResampler::resample(AudioTestSignals::sine(44100, 1000.0, 0.5f, 44100.0), 44100.0);
    const std::vector<float> expected = AudioTestSignals::sine(16000, 1000.0);
    ASSERT_EQ(output.size(), expected.size());
    for (size_t i = 1000; i < 15000; ++i)
        ASSERT_NEAR(output[i], expected[i], 1e-3) << i;
}

// soxr yields nothing for these, so the linear interpolation answers.
TEST(AudioResampler, InterpolationWhenTheConverterYieldsNothing)
{
    EXPECT_EQ(AudioResampler::resample(std::vector<float> {0.7f}, 48000.0), std::vector<float> {0.7f});

    std::vector<float> ramp(48000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) / 48000.0f;
    // Ratio 62 500 000: one output sample, the first input sample.
    EXPECT_EQ(AudioResampler::resample(ramp, 1e12), std::vector<float> {0.0f});
}

} // namespace
