// Capture-path costs: the work done for each tapped buffer, and one voice-meter tick.
#include "app/audio/AudioRecorder.h"
#include "app/audio/CaptureConverter.h"
#include "kit/audio/CaptureRate.h"
#include "kit/audio/spectrum/SpectrumAnalyzer.h"
#include "kit/audio/spectrum/VoiceMeterEngine.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

// Builds interleaved 16-bit stereo at 48 kHz, the same sample on both channels: a 220 Hz tone at
// 0.3 plus an 1800 Hz tone at 0.1, so the peak is about 0.4 × 32767 ≈ 13107 and never clips.
// `offset` shifts the time base, so a buffer built at 1024 carries the phase on from one built at
// 0.
QByteArray stereoBuffer(int frames, int offset)
{
    // Two channels of two bytes per frame: 1024 frames take 4096 bytes.
    QByteArray bytes(frames * 2 * qsizetype(sizeof(qint16)), Qt::Uninitialized);
    auto* p = reinterpret_cast<qint16*>(bytes.data());
    for (int n = 0; n < frames; ++n) {
        const double t = double(n + offset) / 48000;
        const double v
            = 0.3 * std::sin(2 * std::numbers::pi * 220 * t) + 0.1 * std::sin(2 * std::numbers::pi * 1800 * t);
        p[2 * n] = p[2 * n + 1] = qint16(std::lround(v * 32767));
    }
    return bytes;
}

// Target: under 100 µs per 1024-frame buffer at 48 kHz stereo on one core.
void tappedBuffer(benchmark::State& state)
{
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    auto converter = CaptureConverter::create(format);
    auto analyzer = SpectrumAnalyzer::create();
    // Iterations alternate between the two buffers, so successive calls do not convert the same
    // bytes.
    const QByteArray buffers[] = {stereoBuffer(1024, 0), stereoBuffer(1024, 1024)};
    std::size_t i = 0;
    for (auto _ : state) {
        // Each iteration times the whole per-buffer path: conversion to floats, spectrum analysis
        // at the capture rate, and the level.
        const std::vector<float> chunk = converter->convert(buffers[i++ % 2]);
        benchmark::DoNotOptimize(analyzer->analyze(chunk, CaptureConverter::captureRate));
        benchmark::DoNotOptimize(AudioRecorder::levelOf(chunk));
    }
}
BENCHMARK(tappedBuffer)->Unit(benchmark::kMicrosecond);

void analysisOnly(benchmark::State& state)
{
    auto analyzer = SpectrumAnalyzer::create();
    std::vector<float> chunk(341);
    for (std::size_t n = 0; n < chunk.size(); ++n)
        chunk[n] = float(0.3 * std::sin(0.2 * double(n)));
    for (auto _ : state)
        benchmark::DoNotOptimize(analyzer->analyze(chunk, captureSampleRate));
}
BENCHMARK(analysisOnly)->Unit(benchmark::kMicrosecond);

// Target: under 10 µs per tick.
void meterTick(benchmark::State& state)
{
    // Fourteen spectrum bands, matching the loop bounds in the source below.
    VoiceMeterSample sample {std::vector<float>(14), 0.5};
    int frame = 0;
    VoiceMeterEngine engine;
    engine.start(
        [&] {
            ++frame;
            // Every band and the level stay within 0.5 ± 0.4, so between 0.1 and 0.9, and change
            // with each call.
            for (int i = 0; i < 14; ++i)
                sample.spectrum[i] = float(0.5 + 0.4 * std::sin(0.1 * frame + i));
            sample.level = 0.5 + 0.4 * std::sin(0.05 * frame);
            return sample;
        },
        false);
    // The engine is stopped before measuring, and each iteration then calls tick() itself and
    // reads the bars.
    engine.stop();
    for (auto _ : state) {
        engine.tick();
        benchmark::DoNotOptimize(engine.bars());
    }
}
BENCHMARK(meterTick)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the meter engine's timer needs one
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
