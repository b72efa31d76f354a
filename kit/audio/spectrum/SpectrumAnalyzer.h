#pragma once

#include <array>
#include <memory>
#include <span>

// Turns the most recent 1024 samples into 14 band levels (0…1) on logarithmically spaced bands
// from 160 Hz to 5.2 kHz. Not thread-safe: one caller (the capture thread) at a time.
class SpectrumAnalyzer {
public:
    static constexpr int frameSize = 1024;
    static constexpr int binCount = frameSize / 2;
    static constexpr int bandCount = 14;
    using Bands = std::array<float, bandCount>;

    // Null when FFTW cannot make the plan.
    static std::unique_ptr<SpectrumAnalyzer> create();
    ~SpectrumAnalyzer();
    SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
    SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

    Bands analyze(std::span<const float> samples, double sampleRate);

    // The 15 bin indices bounding the bands at a sample rate.
    static std::array<int, bandCount + 1> bandEdges(double sampleRate);

    // The magnitudes of the last analysed frame, scaled as vDSP's forward real FFT reports them.
    std::span<const float> magnitudes() const { return {m_magnitudes.data(), m_magnitudes.size()}; }

private:
    struct Plan;
    SpectrumAnalyzer() = default;

    std::unique_ptr<Plan> m_plan;
    std::array<float, frameSize> m_window {};
    std::array<float, binCount> m_magnitudes {};
    std::array<int, bandCount + 1> m_edges {};
    double m_edgeSampleRate = 0;
};
