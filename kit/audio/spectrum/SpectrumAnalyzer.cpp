/*
 * Computes band levels from one windowed real FFT per call. create allocates the FFTW buffers and
 * a plan under a process-wide lock and precomputes the window. analyze copies the newest samples
 * into the plan's input, runs the transform, turns bins into magnitudes and averages their power
 * over each band's bin range, then maps decibels to 0…1. Band edges are cached and recomputed only
 * when the sample rate changes.
 */
#include "SpectrumAnalyzer.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace {
// FFTW's planner is not thread-safe; analyzers may be made on several threads.
std::mutex& plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace

struct SpectrumAnalyzer::Plan {
    float* input = nullptr;
    fftwf_complex* output = nullptr;
    fftwf_plan plan = nullptr;

    ~Plan()
    {
        // Destroying a plan also goes through the planner, so it takes the same lock.
        std::lock_guard guard(plannerMutex());
        if (plan != nullptr)
            fftwf_destroy_plan(plan);
        fftwf_free(input);
        fftwf_free(output);
    }
};

std::unique_ptr<SpectrumAnalyzer> SpectrumAnalyzer::create()
{
    std::unique_ptr<SpectrumAnalyzer> analyzer(new SpectrumAnalyzer);
    auto plan = std::make_unique<Plan>();
    {
        std::lock_guard guard(plannerMutex());
        plan->input = fftwf_alloc_real(frameSize);
        // A real-to-complex transform of 1024 samples yields 513 complex outputs, from DC through
        // Nyquist.
        plan->output = fftwf_alloc_complex(binCount + 1);
        // An early return here frees whatever was already allocated, through the Plan destructor.
        if (plan->input == nullptr || plan->output == nullptr)
            return nullptr;
        // FFTW_ESTIMATE builds the plan without timing trial runs. FFTW_DESTROY_INPUT lets the
        // transform overwrite its input, which each call refills anyway.
        plan->plan = fftwf_plan_dft_r2c_1d(frameSize, plan->input, plan->output, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
        if (plan->plan == nullptr)
            return nullptr;
    }
    analyzer->m_plan = std::move(plan);
    // vDSP's normalised periodic Hann window.
    for (int n = 0; n < frameSize; ++n)
        analyzer->m_window[n] = static_cast<float>(0.8165 * (1.0 - std::cos(2.0 * std::numbers::pi * n / frameSize)));
    return analyzer;
}

SpectrumAnalyzer::~SpectrumAnalyzer() = default;

std::array<int, SpectrumAnalyzer::bandCount + 1> SpectrumAnalyzer::bandEdges(double sampleRate)
{
    std::array<int, bandCount + 1> edges {};
    const float binWidth = static_cast<float>(sampleRate) * (1.0f / static_cast<float>(frameSize));
    for (int i = 0; i <= bandCount; ++i) {
        // At 16 000 Hz a bin is 15.625 Hz wide, so the lowest edge, 160 Hz, lands on bin 10 and
        // the highest, 5 200 Hz, on bin 332.
        const float frequency = 160.0f * powf(32.5f, static_cast<float>(i) / static_cast<float>(bandCount));
        const float bin = frequency / binWidth;
        // Written so that NaN and huge quotients (tiny or absurd rates) land inside the range too.
        int edge = 1;
        if (bin >= static_cast<float>(binCount - 1))
            edge = binCount - 1;
        else if (bin >= 1.0f)
            edge = static_cast<int>(bin);
        edges[i] = edge;
    }
    return edges;
}

SpectrumAnalyzer::Bands SpectrumAnalyzer::analyze(std::span<const float> samples, double sampleRate)
{
    Bands bands {};
    // Zero, negative and NaN rates give all-zero bands and leave the stored magnitudes as they
    // were.
    if (!(sampleRate > 0))
        return bands;
    if (m_edgeSampleRate != sampleRate) {
        m_edges = bandEdges(sampleRate);
        m_edgeSampleRate = sampleRate;
    }

    // Only the newest frameSize samples are used. Shorter input is windowed from the window's
    // start and zero-padded at the end.
    const std::size_t count = std::min<std::size_t>(samples.size(), frameSize);
    const float* source = samples.data() + (samples.size() - count);
    float* input = m_plan->input;
    for (std::size_t n = 0; n < count; ++n)
        input[n] = source[n] * m_window[n];
    std::fill(input + count, input + frameSize, 0.0f);
    fftwf_execute(m_plan->plan);

    // vDSP's real FFT packs the Nyquist term into bin 0's imaginary part and returns twice the
    // plain DFT; reproduce both so the band levels match the calibration of the meter.
    const fftwf_complex* out = m_plan->output;
    // Bin 0 combines the DC and Nyquist real parts; for real input, the imaginary parts of those
    // two outputs are zero.
    m_magnitudes[0] = 2.0f * std::hypot(out[0][0], out[binCount][0]);
    for (int k = 1; k < binCount; ++k)
        m_magnitudes[k] = 2.0f * std::hypot(out[k][0], out[k][1]);

    const float scale = 1.0f / static_cast<float>(frameSize);
    for (int i = 0; i < bandCount; ++i) {
        const int lo = m_edges[i];
        // Each band spans at least one bin, which also keeps the division below from dividing by
        // zero when two edges coincide.
        const int hi = std::max(m_edges[i + 1], lo + 1);
        float sum = 0.0f;
        for (int k = lo; k < hi; ++k) {
            const float m = m_magnitudes[k] * scale;
            sum += m * m;
        }
        const float rms = std::sqrt(sum / static_cast<float>(hi - lo));
        // The 1e-7 floor keeps log10 finite for silent input.
        const float db = 20.0f * std::log10(std::max(rms, 1e-7f));
        // −60 dB maps to 0 and −12 dB maps to 1, linearly in between, so −36 dB gives 0.5.
        bands[i] = std::clamp((db + 60.0f) / 48.0f, 0.0f, 1.0f);
    }
    return bands;
}
