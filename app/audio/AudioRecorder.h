#pragma once

#include "app/audio/CaptureEngine.h"
#include "app/audio/Recorder.h"
#include "kit/audio/spectrum/SpectrumAnalyzer.h"

#include <QObject>

#include <memory>
#include <mutex>

class CaptureConverter;

// Records the default microphone as 16 kHz mono float into one growing buffer, with a live level
// and spectrum for the meters. Survives up to three changes of the input device per recording by
// rebuilding the engine; the fourth ends the recording through onInterrupted.
class AudioRecorder : public QObject, public Recorder {
    Q_OBJECT
public:
    static constexpr int maximumRestarts = 3;

    // The default engine records the default input through Qt Multimedia.
    explicit AudioRecorder(QObject* parent = nullptr);
    explicit AudioRecorder(CaptureEngineFactory engineFactory, QObject* parent = nullptr);
    ~AudioRecorder() override;

    Result<void, RecorderError> start() override;
    std::vector<float> stop() override;

    bool isCapturing() const override { return m_isCapturing; }
    std::optional<QDateTime> startedAt() const override { return m_startedAt; }
    Spectrum spectrum() const override;
    double level() const override;
    int resumeCount() const { return m_resumeCount; }

    void setOnInterrupted(std::function<void()> callback) override { m_onInterrupted = std::move(callback); }
    void setOnChunk(std::function<void(std::span<const float>)> callback) override;
    void setOnLevel(std::function<void(float)> callback) override;

    // The level of a chunk: rms in dBFS mapped from −58…−14 onto 0…1, lifted by the power 0.55.
    static float levelOf(std::span<const float> chunk);

private:
    Result<void, RecorderError> configureAndStart();
    void tearDown();
    void handleConfigurationChange(quint64 generation);
    void process(std::vector<float> chunk);

    CaptureEngineFactory m_engineFactory;
    std::unique_ptr<CaptureEngine> m_engine;
    std::unique_ptr<CaptureConverter> m_converter;
    quint64 m_generation = 0;

    mutable std::mutex m_lock; // guards m_samples, m_spectrum, m_level
    std::vector<float> m_samples;
    Spectrum m_spectrum {};
    double m_level = 0;

    bool m_isCapturing = false;
    int m_resumeCount = 0;
    std::optional<QDateTime> m_startedAt;
    std::unique_ptr<SpectrumAnalyzer> m_analyzer;

    std::function<void()> m_onInterrupted;
    // The observers may be replaced on the main thread while the capture thread calls them.
    std::mutex m_observerLock;
    std::function<void(std::span<const float>)> m_onChunk;
    std::function<void(float)> m_onLevel;
};
