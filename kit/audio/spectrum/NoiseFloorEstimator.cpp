/*
 * Follows the background loudness with two minima kept per one-second segment. One is the minimum
 * of 3-input peaks and the other the minimum of half-second maxima, each kept for the current
 * segment plus four past ones. The first tracks quick dips, and the second shows whether the quiet
 * has lasted. update must be called once per frame interval for these durations to hold.
 */
#include "NoiseFloorEstimator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr float infinity = std::numeric_limits<float>::infinity();

int atLeastOne(double value)
{
    return value >= 1.0 ? static_cast<int>(value) : 1;
}
} // namespace

// At 1/60 s the ring holds 30 inputs and a segment lasts 60 updates; at 0.05 s these are 10 and
// 20. Very long intervals still get one of each.
NoiseFloorEstimator::NoiseFloorEstimator(double frameInterval)
    : m_recentRaw(static_cast<std::size_t>(atLeastOne(0.5 / frameInterval)), 0.0f)
    , m_quickSegmentMinimum(infinity)
    , m_sustainedSegmentMinimum(infinity)
    , m_segmentLength(atLeastOne(1.0 / frameInterval))
{
    // Infinity keeps history slots that have never been filled out of every minimum.
    m_quickHistory.fill(infinity);
    m_sustainedHistory.fill(infinity);
}

std::optional<float> NoiseFloorEstimator::update(float raw)
{
    if (!m_ready) {
        // Zero, negative and NaN inputs are ignored until a positive one seeds the floor, the two
        // previous inputs and the whole ring with its value.
        if (!(raw > 0))
            return std::nullopt;
        m_floor = m_previousRaw = m_olderRaw = raw;
        std::fill(m_recentRaw.begin(), m_recentRaw.end(), raw);
        m_ready = true;
    }

    const float peak3 = std::max({raw, m_previousRaw, m_olderRaw});
    m_olderRaw = m_previousRaw;
    m_previousRaw = raw;

    m_recentRaw[m_recentIndex] = raw;
    m_recentIndex = (m_recentIndex + 1) % m_recentRaw.size();
    const float recentMax = *std::max_element(m_recentRaw.begin(), m_recentRaw.end());

    m_quickSegmentMinimum = std::min(m_quickSegmentMinimum, peak3);
    m_sustainedSegmentMinimum = std::min(m_sustainedSegmentMinimum, recentMax);

    // When a segment ends, both of its minima move to the front of their histories and the oldest
    // entry drops out.
    if (++m_segmentFrames >= m_segmentLength) {
        std::copy_backward(m_quickHistory.begin(), m_quickHistory.end() - 1, m_quickHistory.end());
        std::copy_backward(m_sustainedHistory.begin(), m_sustainedHistory.end() - 1, m_sustainedHistory.end());
        m_quickHistory[0] = m_quickSegmentMinimum;
        m_sustainedHistory[0] = m_sustainedSegmentMinimum;
        m_quickSegmentMinimum = m_sustainedSegmentMinimum = infinity;
        m_segmentFrames = 0;
    }

    const float quickMin
        = std::min(m_quickSegmentMinimum, *std::min_element(m_quickHistory.begin(), m_quickHistory.end()));
    const float sustainedMin
        = std::min(m_sustainedSegmentMinimum, *std::min_element(m_sustainedHistory.begin(), m_sustainedHistory.end()));

    if (std::isfinite(quickMin)) {
        // When the floor is above the quick minimum it falls by a tenth of the gap per update, so
        // 0.20 moving toward 0.10 becomes 0.19. It rises by a fiftieth of the gap only when the
        // sustained minimum lies within 0.1 of the quick one, so it climbs only while the level
        // holds steady.
        if (m_floor > quickMin)
            m_floor += (quickMin - m_floor) * 0.1f;
        else if (std::isfinite(sustainedMin) && sustainedMin - quickMin < 0.1f)
            m_floor += (quickMin - m_floor) * 0.02f;
    }
    return m_floor;
}
