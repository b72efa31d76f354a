#pragma once

#include "NoiseFloorEstimator.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <functional>
#include <vector>

// One reading of the meter's data source: the recorder's 14 band values and its level.
struct VoiceMeterSample {
    std::vector<float> spectrum;
    double level = 0;
};

// Polls a data source, gates the display by how far the level stands above the noise floor,
// normalises each band against its own adapting floor and peak, and publishes 28 mirrored bars.
// Main thread only.
class VoiceMeterEngine : public QObject {
    Q_OBJECT
public:
    static constexpr int bandCount = 14;
    static constexpr int barCount = 2 * bandCount;
    using SampleSource = std::function<VoiceMeterSample()>;
    using Bars = std::array<double, barCount>;

    explicit VoiceMeterEngine(QObject* parent = nullptr);

    // Resets all state and starts polling (every 1/60 s, or 0.05 s with reduce motion).
    void start(SampleSource sample, bool reduceMotion);
    void stop();
    bool isRunning() const { return m_timer.isActive(); }
    int intervalMilliseconds() const { return m_timer.interval(); }

    // One poll; the timer calls it, tests may too.
    void tick();

    const Bars& bars() const { return m_bars; }
    float gate() const { return m_gate; }
    const NoiseFloorEstimator& noiseFloor() const { return m_noiseFloor; }

signals:
    void barsChanged();

private:
    void reset(double frameInterval);
    void publish(const Bars& bars);

    Bars m_bars {};
    std::array<float, bandCount> m_levels {};
    std::array<float, bandCount> m_floor {};
    std::array<float, bandCount> m_peak {};
    float m_gate = 0;
    NoiseFloorEstimator m_noiseFloor;
    QTimer m_timer;
    SampleSource m_sample;
};
