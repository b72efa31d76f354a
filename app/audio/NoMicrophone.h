#pragma once

#include "app/audio/Recorder.h"

// The recorder of a session that never records (file jobs from the command line): starting it
// fails as if there were no input device.
class NoMicrophone : public Recorder {
public:
    Result<void, RecorderError> start() override { return RecorderError::noInputDevice(); }
    std::vector<float> stop() override { return {}; }
    bool isCapturing() const override { return false; }
    std::optional<QDateTime> startedAt() const override { return std::nullopt; }
    Spectrum spectrum() const override { return {}; }
    double level() const override { return 0; }
    void setOnInterrupted(std::function<void()>) override { }
    void setOnChunk(std::function<void(std::span<const float>)>) override { }
    void setOnLevel(std::function<void(float)>) override { }
};
