#pragma once

#include <cmath>
#include <numbers>
#include <vector>

// Generated test signals, 16 kHz unless a rate is given.
namespace AudioTestSignals {

inline std::vector<float> sine(size_t count, double frequency, float amplitude = 0.5f, double rate = 16000.0)
{
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = amplitude * float(std::sin(2.0 * std::numbers::pi * frequency * double(i) / rate));
    return out;
}

// Stands in for speech: loud enough that no 30 ms frame reads as silent.
inline std::vector<float> speechLike(size_t count)
{
    return sine(count, 220.0, 0.3f);
}

inline double rms(const float* data, size_t count)
{
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += double(data[i]) * data[i];
    return count ? std::sqrt(sum / double(count)) : 0.0;
}

} // namespace AudioTestSignals
