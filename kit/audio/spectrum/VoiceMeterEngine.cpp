/*
 * Runs the meter on a Qt timer. Each tick pulls one sample from the source and feeds its level
 * through the noise-floor estimator to derive a gate. It then normalises and smooths each band and
 * publishes the gated bars through barsChanged. start resets every filter for the chosen interval
 * before the first tick, so the estimator's durations match the polling rate.
 */
#include "VoiceMeterEngine.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double normalInterval = 1.0 / 60.0;
constexpr double reducedInterval = 0.05;

float approach(float current, float target, float rise, float fall)
{
    // Moves a fraction of the gap on each call, using rise when the target is above the current
    // value and fall otherwise.
    return current + (target - current) * (target > current ? rise : fall);
}
} // namespace

VoiceMeterEngine::VoiceMeterEngine(QObject* parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &VoiceMeterEngine::tick);
    reset(normalInterval);
}

void VoiceMeterEngine::reset(double frameInterval)
{
    m_levels.fill(0.0f);
    // Each band's floor starts at 1, so the first reading below it takes over at once. Peaks start
    // at 0.28, the same minimum span used when normalising.
    m_floor.fill(1.0f);
    m_peak.fill(0.28f);
    m_gate = 0;
    m_noiseFloor = NoiseFloorEstimator(frameInterval);
    publish(Bars {});
}

void VoiceMeterEngine::start(SampleSource sample, bool reduceMotion)
{
    // The timer stops before the source is swapped, so no tick runs against half-reset state.
    m_timer.stop();
    m_sample = std::move(sample);
    const double interval = reduceMotion ? reducedInterval : normalInterval;
    reset(interval);
    // QTimer counts whole milliseconds: 17 ms is the nearest to a 60 Hz display refresh.
    m_timer.start(static_cast<int>(std::lround(interval * 1000.0)));
}

void VoiceMeterEngine::stop()
{
    m_timer.stop();
}

void VoiceMeterEngine::publish(const Bars& bars)
{
    m_bars = bars;
    emit barsChanged();
}

void VoiceMeterEngine::tick()
{
    if (!m_sample)
        return;
    const VoiceMeterSample sample = m_sample();
    // A source with the wrong band count, or a noise floor that is not yet ready, leaves the
    // published bars unchanged.
    if (sample.spectrum.size() != static_cast<std::size_t>(bandCount))
        return;

    const float level = std::isfinite(sample.level) ? std::clamp(static_cast<float>(sample.level), 0.0f, 1.0f) : 0.0f;
    const std::optional<float> noiseFloor = m_noiseFloor.update(level);
    if (!noiseFloor)
        return;
    const float nf = *noiseFloor;

    // This is the level above the floor as a share of the headroom, with the headroom at least
    // 0.18. A floor of 0.1 and a level of 0.5 give 0.44, which after the 0.12 dead zone and the
    // 1.8 power curve becomes a voice value near 0.47.
    const float v = (level - nf) / std::max(0.18f, 1.0f - nf);
    const float voice = v <= 0.12f ? 0.0f : std::min(1.0f, 2.8f * std::pow((std::min(v, 1.0f) - 0.12f) / 0.88f, 1.8f));
    // Levels between 0.8 and 0.92 open the gate on their own, reaching 1 at 0.92.
    const float loud = std::pow(std::min(1.0f, std::max(0.0f, (level - 0.8f) / 0.12f)), 1.6f);
    m_gate = approach(m_gate, std::max(voice, loud), 0.6f, 0.2f);

    for (int i = 0; i < bandCount; ++i) {
        const float s = sample.spectrum[i];
        // Band floors drop at once and creep up by 0.15 % of the gap per tick. Peaks jump up at
        // once and decay by 1 % per tick.
        m_floor[i] = s < m_floor[i] ? s : m_floor[i] + (s - m_floor[i]) * 0.0015f;
        m_peak[i] = s > m_peak[i] ? s : m_peak[i] + (s - m_peak[i]) * 0.01f;
        // Normalising over a span of at least 0.28 stops quiet, flat bands from swelling to full
        // height.
        const float n = std::clamp((s - m_floor[i]) / std::max(0.28f, m_peak[i] - m_floor[i]), 0.0f, 1.0f);
        m_levels[i] = approach(m_levels[i], n, 0.6f, 0.2f);
    }

    Bars bars;
    for (int j = 0; j < bandCount; ++j) {
        // Bars mirror around the middle: bars 13 and 14 both show band 0, and the two outer ends
        // show band 13.
        bars[j] = static_cast<double>(m_gate * m_levels[bandCount - 1 - j]);
        bars[j + bandCount] = static_cast<double>(m_gate * m_levels[j]);
    }
    publish(bars);
}
