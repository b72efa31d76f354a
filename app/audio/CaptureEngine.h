#pragma once

#include "app/audio/RecorderError.h"
#include "kit/core/Result.h"

#include <QAudioFormat>
#include <QByteArrayView>
#include <QObject>

#include <functional>
#include <memory>

// The platform side of one capture run: a default-input device delivering interleaved frames in
// its own format. AudioRecorder makes a new engine at every start and every restart.
class CaptureEngine : public QObject {
    Q_OBJECT
public:
    // Receives whole frames, on the engine's capture thread.
    using BufferHandler = std::function<void(QByteArrayView frames)>;

    using QObject::QObject;

    // The device's format; an invalid one when there is no input device.
    virtual QAudioFormat format() const = 0;
    // Main thread. Starts delivering to `handler`.
    virtual Result<void, RecorderError> start(BufferHandler handler) = 0;
    // Main thread. Hands over what the device has already captured, then stops; no delivery
    // happens after it returns.
    virtual void stop() = 0;

signals:
    // The default input changed, the list of inputs changed, or the device stopped with an error.
    // May be emitted from any thread.
    void configurationChanged();
};

using CaptureEngineFactory = std::function<std::unique_ptr<CaptureEngine>()>;
