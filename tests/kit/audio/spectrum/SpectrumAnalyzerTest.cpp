/*
 * Tests SpectrumAnalyzer, where bandEdges maps a sample rate to 15 FFT bin edges, analyze turns up
 * to 1024 samples into per-band levels, and magnitudes gives the bins of the last analysis. Tones
 * placed on known bins check band choice and level scaling. Other cases cover bad rates, short and
 * long input, and a change of rate on one analyzer.
 */
#include "kit/audio/spectrum/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

std::vector<float> sine(double frequency, double amplitude, std::size_t count, double rate = 16000)
{
    std::vector<float> out(count);
    for (std::size_t n = 0; n < count; ++n)
        out[n] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * n / rate));
    return out;
}

int loudestBand(const SpectrumAnalyzer::Bands& bands)
{
    return static_cast<int>(std::max_element(bands.begin(), bands.end()) - bands.begin());
}

// Returns null after recording a failure; each test asserts on the result before use.
std::unique_ptr<SpectrumAnalyzer> makeAnalyzer()
{
    auto analyzer = SpectrumAnalyzer::create();
    if (!analyzer)
        ADD_FAILURE() << "FFTW refused the plan";
    return analyzer;
}

} // namespace

TEST(SpectrumAnalyzer, BandEdgesAtCaptureRateAreTheCalibratedBins)
{
    // At 16 kHz with 1024 points a bin is 15.625 Hz, so bin 10 is about 156 Hz and bin 332 about
    // 5.19 kHz.
    const std::array<int, 15> expected {10, 13, 16, 21, 27, 35, 45, 58, 74, 95, 123, 157, 202, 259, 332};
    EXPECT_EQ(SpectrumAnalyzer::bandEdges(16000), expected);
}

TEST(SpectrumAnalyzer, BandEdgesStayInsideTheSpectrum)
{
    // Edges are clamped to bins 1..511: rate 1 pushes every edge to the top, and rate 1e9 pushes
    // every edge to the bottom.
    for (int edge : SpectrumAnalyzer::bandEdges(1))
        EXPECT_EQ(edge, 511);
    for (int edge : SpectrumAnalyzer::bandEdges(1e9))
        EXPECT_EQ(edge, 1);
    // 48 kHz: w = 46.875 Hz, 160 Hz → bin 3, 5200 Hz → bin 110.
    const auto edges48 = SpectrumAnalyzer::bandEdges(48000);
    EXPECT_EQ(edges48.front(), 3);
    EXPECT_EQ(edges48.back(), 110);
}

TEST(SpectrumAnalyzer, OneKilohertzToneIsLoudestInBandSeven)
{
    auto analyzer = makeAnalyzer();
    ASSERT_TRUE(analyzer);
    // 1000 / 15.625 = bin 64, which lies inside band 7's edges 58 and 74.
    const auto bands = analyzer->analyze(sine(1000, 0.5, 1024), 16000);
    EXPECT_EQ(loudestBand(bands), 7);
}

// A tone centred on a bin of each band lands in that band.
TEST(SpectrumAnalyzer, EachBandCatchesItsOwnTone)
{
    auto analyzer = makeAnalyzer();
    ASSERT_TRUE(analyzer);
    const auto edges = SpectrumAnalyzer::bandEdges(16000);
    for (int band = 0; band < 14; ++band) {
        // Midpoint bin, e.g. band 0 uses (10 + 13) / 2 = 11, a tone of 171.875 Hz.
        const int bin = (edges[band] + edges[band + 1]) / 2;
        const auto bands = analyzer->analyze(sine(bin * 15.625, 0.3, 1024), 16000);
        EXPECT_EQ(loudestBand(bands), band) << "tone at bin " << bin;
    }
}

// vDSP calibration: normalised Hann window and twice the plain DFT. A bin-centred tone of
// amplitude A spreads energy A² over its three bins, so band 7 (16 bins) has rms A / 4.
TEST(SpectrumAnalyzer, LevelsFollowTheVdspScaling)
{
    auto analyzer = makeAnalyzer();
    ASSERT_TRUE(analyzer);
    for (double amplitude : {1.0, 0.1, 0.01}) {
        const auto bands = analyzer->analyze(sine(1000, amplitude, 1024), 16000);
        // Levels map -60..-12 dB onto 0..1: amplitude 1 gives 20 · log10(0.25) ≈ -12.04 dB →
        // 0.999, and 0.01 gives about -52.04 dB → 0.166.
        const double expected = std::clamp((20 * std::log10(amplitude / 4) + 60) / 48, 0.0, 1.0);
        EXPECT_NEAR(bands[7], expected, 2e-4) << "amplitude " << amplitude;
        const auto magnitudes = analyzer->magnitudes();
        // The peak bin holds 0.8165 · A after dividing by 1024, and its neighbour holds half that.
        EXPECT_NEAR(magnitudes[64] / 1024, 0.8165 * amplitude, 1e-4 * amplitude);
        EXPECT_NEAR(magnitudes[63] / 1024, 0.40825 * amplitude, 1e-4 * amplitude);
    }
    // Silence sits at the bottom of the scale.
    for (float value : analyzer->analyze(std::vector<float>(1024, 0.0f), 16000))
        EXPECT_EQ(value, 0.0f);
}

TEST(SpectrumAnalyzer, NonPositiveSampleRateGivesZeros)
{
    auto analyzer = makeAnalyzer();
    ASSERT_TRUE(analyzer);
    const auto loud = sine(1000, 1.0, 1024);
    // NaN is included because a check such as rate <= 0 alone would let it through.
    for (double rate : {0.0, -16000.0, std::nan("")})
        for (float value : analyzer->analyze(loud, rate))
            EXPECT_EQ(value, 0.0f) << "rate " << rate;
}

TEST(SpectrumAnalyzer, ShortInputIsZeroPaddedAtTheEndAndLongInputUsesTheLast1024)
{
    auto analyzer = makeAnalyzer();
    ASSERT_TRUE(analyzer);

    const auto tone = sine(700, 0.4, 400);
    std::vector<float> padded = tone;
    padded.resize(1024, 0.0f);
    std::vector<float> paddedAtFront(1024 - tone.size(), 0.0f);
    paddedAtFront.insert(paddedAtFront.end(), tone.begin(), tone.end());
    const auto shortResult = analyzer->analyze(tone, 16000);
    // Equal results show short input is padded with zeros at the end, not at the front.
    EXPECT_EQ(shortResult, analyzer->analyze(padded, 16000));
    EXPECT_NE(shortResult, analyzer->analyze(paddedAtFront, 16000));

    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1, 1);
    std::vector<float> longInput(600);
    for (float& s : longInput)
        s = noise(random);
    const auto last = sine(2500, 0.2, 1024);
    longInput.insert(longInput.end(), last.begin(), last.end());
    // 600 noise samples precede the tone, and only the final 1024 samples may affect the result.
    EXPECT_EQ(analyzer->analyze(longInput, 16000), analyzer->analyze(last, 16000));
}

TEST(SpectrumAnalyzer, EdgesFollowAChangeOfSampleRate)
{
    auto analyzer = makeAnalyzer();
    auto fresh = makeAnalyzer();
    ASSERT_TRUE(analyzer && fresh);
    const auto tone = sine(1000, 0.5, 1024, 48000);
    // Analysing at 16 kHz first must leave no edges behind that change a later 48 kHz result.
    analyzer->analyze(tone, 16000);
    EXPECT_EQ(analyzer->analyze(tone, 48000), fresh->analyze(tone, 48000));
    EXPECT_EQ(loudestBand(analyzer->analyze(tone, 48000)), 7);
}
