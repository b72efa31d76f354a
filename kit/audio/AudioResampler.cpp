/*
 * Converts a mono buffer to the capture rate with soxr's one-shot call at very high quality. It
 * falls back to linear interpolation when soxr reports an error or produces no samples. Rates
 * within 1 Hz of the target are copied unchanged.
 */
#include "kit/audio/AudioResampler.h"

#include "kit/audio/CaptureRate.h"

#include <QtGlobal>

#include <soxr.h>

#include <cmath>

namespace AudioResampler {

namespace {

constexpr double targetRate = captureSampleRate;

std::vector<float> interpolate(std::span<const float> samples, double fromRate)
{
    const qsizetype length = qsizetype(samples.size());
    const double ratio = fromRate / targetRate;
    // Example: 1 000 samples at 48 kHz give a ratio of 3 and 333 output samples; at least one
    // sample is always produced.
    const qsizetype outputLength = std::max<qsizetype>(1, qsizetype(double(length) / ratio));
    std::vector<float> output(static_cast<size_t>(outputLength));
    for (qsizetype i = 0; i < outputLength; ++i) {
        const double position = double(i) * ratio;
        // Both indices are clamped to the last sample, so positions past the end read that sample
        // instead of overrunning the buffer.
        const qsizetype i0 = std::min(qsizetype(position), length - 1);
        const qsizetype i1 = std::min(i0 + 1, length - 1);
        output[size_t(i)]
            = float(samples[size_t(i0)] + (samples[size_t(i1)] - samples[size_t(i0)]) * (position - double(i0)));
    }
    return output;
}

} // namespace

std::vector<float> resample(std::span<const float> samples, double fromRate)
{
    // An infinite rate would make every interpolation position 0 × ∞.
    if (samples.empty() || !(fromRate > 0.0) || !std::isfinite(fromRate))
        return {};
    if (std::abs(fromRate - targetRate) <= 1.0)
        return {samples.begin(), samples.end()};

    // The 1024 extra samples leave headroom beyond the exact rounded output length.
    const size_t capacity = size_t(std::ceil(double(samples.size()) * targetRate / fromRate)) + 1024;
    std::vector<float> output(capacity);
    // soxr_oneshot's default quality is low; ask for its best explicitly.
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    size_t produced = 0;
    const soxr_error_t error = soxr_oneshot(fromRate, targetRate, 1, samples.data(), samples.size(), nullptr,
        output.data(), output.size(), &produced, &io, &quality, nullptr);
    if (error || produced == 0)
        return interpolate(samples, fromRate);
    output.resize(produced);
    return output;
}

} // namespace AudioResampler
