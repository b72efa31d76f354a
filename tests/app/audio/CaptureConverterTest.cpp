/*
 * Checks the converter that turns capture frames of any rate, channel count and sample format into
 * 16 kHz mono floats. convertInBuffers feeds a whole input through convert() one device-sized
 * slice at a time and then calls drain(), so the tests see the converter the way a capture stream
 * uses it: state kept between calls, and a final flush. The cases cover the per-buffer capacity
 * rule, the refused formats, an exact sine across many layouts, channel averaging, and real speech
 * compared against sox's conversion of the same file.
 */
#include "app/audio/CaptureConverter.h"

#include "CaptureSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using CaptureSignals::format;

namespace {

std::vector<float> convertInBuffers(CaptureConverter& converter, const QByteArray& frames, int framesPerBuffer)
{
    // The step is counted in bytes. For example, 1024 frames of stereo Int16 (4 bytes per frame)
    // gives slices of 4096 bytes. The last slice is whatever remains, so it may be shorter.
    const int step = framesPerBuffer * converter.format().bytesPerFrame();
    std::vector<float> out;
    for (qsizetype at = 0; at < frames.size(); at += step) {
        const auto chunk
            = converter.convert(QByteArrayView(frames).sliced(at, std::min<qsizetype>(step, frames.size() - at)));
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    // drain() comes after the last convert(), so any samples the converter still holds end up in
    // the output.
    const auto tail = converter.drain();
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// Computes the root mean square over the half-open range [from, to). Callers must pass to > from,
// or the division is by zero.
double rms(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

} // namespace

TEST(CaptureConverter, CapacityIsTruncatedAndZeroDropsTheBuffer)
{
    struct Case {
        qint64 frames;
        double rate;
        quint32 capacity;
    };
    // Every expected value equals frames × 16000 / rate, rounded down. For example, 1024 at 44100
    // gives 371.5, which becomes 371, and 2 at 48000 gives 0.67, which becomes 0. Zero frames and
    // a zero rate both expect 0.
    for (const Case c : {Case {1024, 48000, 341}, Case {1024, 44100, 371}, Case {1024, 16000, 1024},
             Case {4800, 48000, 1600}, Case {2, 48000, 0}, Case {3, 48000, 1}, Case {0, 48000, 0}, Case {1024, 0, 0}}) {
        EXPECT_EQ(CaptureConverter::capacityFor(c.frames, c.rate), c.capacity) << c.frames << " at " << c.rate;
    }
}

TEST(CaptureConverter, RefusesUnusableFormats)
{
    // A zero rate, zero channels or an Unknown sample format each make create() return null. A
    // usable layout gives a converter.
    EXPECT_EQ(CaptureConverter::create(format(0, 2, QAudioFormat::Int16)), nullptr);
    EXPECT_EQ(CaptureConverter::create(format(48000, 0, QAudioFormat::Int16)), nullptr);
    EXPECT_EQ(CaptureConverter::create(format(48000, 2, QAudioFormat::Unknown)), nullptr);
    EXPECT_NE(CaptureConverter::create(format(48000, 2, QAudioFormat::Int16)), nullptr);
}

// Any device layout comes out as the same 16 kHz mono sine, with no seams between buffers and
// nothing left behind once the input ends.
TEST(CaptureConverter, ConvertsEveryLayoutToASeamless16kHzMonoSignal)
{
    struct Case {
        int rate;
        int channels;
        QAudioFormat::SampleFormat sampleFormat;
        int framesPerBuffer;
        double tolerance;
    };
    const Case cases[] = {
        {48000, 2, QAudioFormat::Int16, 1024, 2e-3},
        {44100, 2, QAudioFormat::Float, 1024, 2e-3},
        {44100, 6, QAudioFormat::UInt8, 1024, 2e-2},
        {48000, 1, QAudioFormat::Int32, 441, 2e-3},
        {16000, 1, QAudioFormat::Float, 1024, 2e-3},
        {22050, 2, QAudioFormat::Int16, 7, 2e-3},
        {96000, 4, QAudioFormat::Float, 4096, 2e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " ch, format " << c.sampleFormat
                                        << ", buffers of " << c.framesPerBuffer);
        const QAudioFormat f = format(c.rate, c.channels, c.sampleFormat);
        auto converter = CaptureConverter::create(f);
        ASSERT_TRUE(converter);
        // One second of input at any rate should give exactly 16000 output samples.
        const int frames = c.rate; // one second
        const auto out
            = convertInBuffers(*converter, CaptureSignals::sineFrames(f, 440, 0.5, frames), c.framesPerBuffer);

        // Nothing lost or invented (tiny buffers may each drop a few frames by the capacity rule).
        const double droppedPerBuffer = c.framesPerBuffer * 16000.0 / c.rate < 1 ? 1 : 0;
        // A buffer only earns the extra allowance when it holds less than one output sample's
        // worth. For example, 7 frames at 22050 Hz is 7 × 16000 / 22050 ≈ 5.1, so the tolerance
        // stays at 2 samples.
        EXPECT_NEAR(double(out.size()), 16000, 2 + droppedPerBuffer * frames / c.framesPerBuffer);

        // The middle of the output is the same sine at the new rate, including across every
        // buffer boundary.
        double worst = 0;
        // Only the middle is compared: the first and last 800 output samples (50 ms each) are left
        // out.
        for (std::size_t i = 800; i + 800 < out.size(); ++i) {
            const double expected = 0.5 * std::sin(2 * std::numbers::pi * 440 * double(i) / 16000);
            worst = std::max(worst, std::abs(out[i] - expected));
        }
        // The UInt8 case has the loosest tolerance because sineFrames scales it by 127, so one
        // step is about 0.008.
        EXPECT_LT(worst, c.tolerance);
    }
}

TEST(CaptureConverter, DownmixAveragesTheChannels)
{
    const QAudioFormat stereo = format(48000, 2, QAudioFormat::Float);
    QByteArray frames(48000 * stereo.bytesPerFrame(), Qt::Uninitialized);
    auto* p = reinterpret_cast<float*>(frames.data());
    for (int n = 0; n < 48000; ++n) {
        p[2 * n] = static_cast<float>(0.8 * std::sin(2 * std::numbers::pi * 300 * n / 48000));
        p[2 * n + 1] = 0.0f;
    }
    auto converter = CaptureConverter::create(stereo);
    ASSERT_TRUE(converter);
    const auto out = convertInBuffers(*converter, frames, 1024);
    // The left channel is a 0.8 sine and the right is silent, so the average is a 0.4 sine with an
    // rms of 0.4/√2 ≈ 0.283. The range 2000–14000 skips the output's edges.
    EXPECT_NEAR(rms(out, 2000, 14000), 0.4 / std::sqrt(2.0), 1e-3);
}

// The resampler's state carries across buffers: a speech recording cut into device buffers comes
// out like sox's own conversion of the whole file.
TEST(CaptureConverter, SpeechInDeviceBuffersMatchesAWholeFileConversion)
{
    const QString wav = CaptureSignals::speechWav();
    const auto reference = CaptureSignals::reference16k(wav);
    ASSERT_GT(reference.size(), 16000u);
    for (int rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        const QAudioFormat f = format(rate, 2, QAudioFormat::Int16);
        auto converter = CaptureConverter::create(f);
        ASSERT_TRUE(converter);
        const auto out
            = convertInBuffers(*converter, CaptureSignals::rawFrames(wav, rate, 2, QAudioFormat::Int16), 1024);
        EXPECT_NEAR(double(out.size()), double(reference.size()), 4);
        int lag = 99;
        // The output and the reference are compared over lags of ±4 samples. They must correlate
        // almost perfectly, and the best match may be at most one sample off.
        EXPECT_GT(CaptureSignals::correlation(out, reference, 4, &lag), 0.995);
        EXPECT_LE(std::abs(lag), 1);
    }
}
