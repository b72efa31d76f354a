#pragma once

#include "audio/Recorder.h"
#include "core/AppState.h"
#include "platform/FakePlatform.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A microphone that starts at once and records nothing.
class SilentRecorder : public Recorder {
public:
    bool capturing = false;

    Result<void, RecorderError> start() override
    {
        capturing = true;
        return {};
    }
    std::vector<float> stop() override
    {
        capturing = false;
        return {};
    }
    bool isCapturing() const override { return capturing; }
    std::optional<QDateTime> startedAt() const override { return std::nullopt; }
    Spectrum spectrum() const override { return {}; }
    double level() const override { return 0; }
    void setOnInterrupted(std::function<void()>) override { }
    void setOnChunk(std::function<void(std::span<const float>)>) override { }
    void setOnLevel(std::function<void(float)>) override { }
};

// A session over the fake platform and a silent microphone, with an English interface; the
// backend is never reached (nothing here stops a recording into a transcription).
class PopoverTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores a snapshot with `remaining` seconds of a one-hour plan, taken at `at`, and reloads it.
    void storeRemaining(qint64 remaining, const QDateTime& at = QDateTime::currentDateTimeUtc());

    FakePlatform fakes;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<AppState> state;
};
