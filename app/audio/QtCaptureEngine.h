#pragma once

#include "app/audio/CaptureEngine.h"

#include <QAudio>
#include <QAudioDevice>
#include <QThread>
#include <QTimer>

class QMediaDevices;

// Captures the chosen (or default) input through Qt Multimedia: a QAudioSource in the device's preferred
// format, living on its own thread. Reports a configuration change when the list of inputs or
// the default input changes (also polled, since Qt's device signals are unreliable on Linux) or
// when the source stops with an error.
class QtCaptureEngine : public CaptureEngine {
public:
    // Picks the chosen input, or the current default (MicrophoneChoice).
    QtCaptureEngine();
    ~QtCaptureEngine() override;

    QAudioFormat format() const override { return m_format; }
    Result<void, RecorderError> start(BufferHandler handler) override;
    void stop() override;

    const QAudioDevice& device() const { return m_device; }

    // The input a new engine records from: the sound server's default, else Qt's.
    static QAudioDevice defaultInput();

    // The platform's words for a failure, as shown inside "Couldn't start recording (…)".
    static QString describe(QAudio::Error error);

private:
    class Worker;

    QAudioDevice m_device;
    QAudioFormat m_format;
    QThread m_thread;
    Worker* m_worker = nullptr; // lives on m_thread
    QMediaDevices* m_devices = nullptr;
    QTimer m_defaultInputPoll;
};
