#pragma once

#include <span>
#include <vector>

// Brings a mono buffer at any rate to 16 000 Hz.
namespace AudioResampler {

// Empty for empty input or a rate not above 0 (or not finite); the input itself within 1 Hz of 16 000.
std::vector<float> resample(std::span<const float> samples, double fromRate);

} // namespace AudioResampler
