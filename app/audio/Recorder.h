#pragma once

#include "app/audio/RecorderError.h"
#include "kit/audio/spectrum/VoiceMeterEngine.h"
#include "kit/core/Result.h"

#include <QDateTime>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// What the dictation session needs of a microphone recorder: 16 kHz mono samples, a live level
// and 14 band values for the meters. AudioRecorder is the real one; tests supply their own.
class Recorder {
public:
    using Spectrum = std::array<float, 14>;

    virtual ~Recorder() = default;

    // Main thread. Begins a new recording with an empty buffer.
    virtual Result<void, RecorderError> start() = 0;
    // Main thread. Ends the recording and hands over every sample since start().
    virtual std::vector<float> stop() = 0;

    virtual bool isCapturing() const = 0;
    // Wall-clock start of the current recording; empty when idle.
    virtual std::optional<QDateTime> startedAt() const = 0;
    // Latest band values and loudness (0…1); any thread.
    virtual Spectrum spectrum() const = 0;
    virtual double level() const = 0;

    // Called on the main thread when the recording cannot continue; the samples so far are kept
    // for stop().
    virtual void setOnInterrupted(std::function<void()> callback) = 0;
    // Observers of each converted chunk and each new level, called on the capture thread.
    virtual void setOnChunk(std::function<void(std::span<const float>)> callback) = 0;
    virtual void setOnLevel(std::function<void(float)> callback) = 0;

    // The meters' data source over this recorder, which must outlive the meter's polling.
    VoiceMeterEngine::SampleSource meterSource() const
    {
        return [this] {
            const Spectrum bands = spectrum();
            return VoiceMeterSample {std::vector<float>(bands.begin(), bands.end()), level()};
        };
    }
};
