#pragma once

#include "app/audio/Recorder.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

// A microphone for session tests: it starts unless told to fail, hands back the samples the test
// gave it, and reports the spectrum and level the test set.
class FakeRecorder : public Recorder {
public:
    std::vector<float> samples;
    std::optional<RecorderError> startError;
    Spectrum bands {};
    double meterLevel = 0;
    int startCount = 0;
    int stopCount = 0;
    bool capturing = false;
    std::optional<QDateTime> started;
    std::function<void()> onInterrupted;

    Result<void, RecorderError> start() override
    {
        ++startCount;
        if (startError)
            return *startError;
        capturing = true;
        started = QDateTime::currentDateTime();
        return {};
    }
    std::vector<float> stop() override
    {
        ++stopCount;
        capturing = false;
        started.reset();
        return samples;
    }
    bool isCapturing() const override { return capturing; }
    std::optional<QDateTime> startedAt() const override { return started; }
    Spectrum spectrum() const override { return bands; }
    double level() const override { return meterLevel; }
    void setOnInterrupted(std::function<void()> callback) override { onInterrupted = std::move(callback); }
    void setOnChunk(std::function<void(std::span<const float>)>) override { }
    void setOnLevel(std::function<void(float)>) override { }
};
