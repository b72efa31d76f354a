#pragma once

#include <array>
#include <optional>
#include <vector>

// Tracks the background level of the overall loudness: falls fast to the lowest 3-input peak of
// the last four to five seconds, and rises slowly only once the half-second maxima have settled.
class NoiseFloorEstimator {
public:
    // frameInterval: seconds between updates (1/60 for the meter, 0.05 with reduce motion).
    explicit NoiseFloorEstimator(double frameInterval = 1.0 / 60.0);

    // raw: the overall level 0…1. The new floor, or nothing until the first positive input.
    std::optional<float> update(float raw);

    bool ready() const { return m_ready; }
    float floor() const { return m_floor; }
    int segmentLength() const { return m_segmentLength; }
    int ringLength() const { return static_cast<int>(m_recentRaw.size()); }

private:
    static constexpr int historyLength = 4;

    bool m_ready = false;
    float m_floor = 0;
    float m_previousRaw = 0;
    float m_olderRaw = 0;
    std::vector<float> m_recentRaw;
    std::size_t m_recentIndex = 0;
    float m_quickSegmentMinimum;
    float m_sustainedSegmentMinimum;
    int m_segmentFrames = 0;
    std::array<float, historyLength> m_quickHistory;
    std::array<float, historyLength> m_sustainedHistory;
    int m_segmentLength;
};
