#pragma once

#include "app/audio/Recorder.h"
#include "app/core/AppState.h"
#include "platform/FakePlatform.h"
#include "platform/FakeRecorder.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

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
