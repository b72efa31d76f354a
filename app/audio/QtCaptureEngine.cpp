/*
 * Records one input device through a QAudioSource owned by a Worker on a dedicated thread. start()
 * creates the worker and opens the source on that thread with a blocking queued call, so a failure
 * text comes back at once. It then watches three things: the device list, default-input changes
 * from the sound server, and a one-second poll comparing MicrophoneChoice::input() with the opened
 * device. Any of them emits configurationChanged for the owner to act on. stop() removes that
 * watching, has the worker drain and close the source on its own thread, then ends the thread,
 * which deletes the worker. Device and format are fixed at construction.
 */
#include "app/audio/QtCaptureEngine.h"

#include "app/audio/MicrophoneChoice.h"
#include "app/audio/PulseDefaultInput.h"

#include <QAudioSource>
#include <QMediaDevices>

#include <cstring>

namespace {
// For 16-bit stereo (4 bytes per frame), one slice is at most 4096 bytes.
constexpr int framesPerBuffer = 1024;
// Short device buffers keep the last words before a stop within reach.
constexpr qint64 deviceBufferMicroseconds = 40'000;
// The poll catches a changed choice or default that neither device signal reports.
constexpr int defaultInputPollMilliseconds = 1000;
} // namespace

// Owns the QAudioSource on the capture thread and slices what it delivers into buffers of at
// most 1024 whole frames.
class QtCaptureEngine::Worker : public QObject {
public:
    explicit Worker(QtCaptureEngine* engine)
        : m_engine(engine)
    {
    }

    // Capture thread. Empty on success, else the failure's description.
    QString open(const QAudioDevice& device, const QAudioFormat& format, BufferHandler handler)
    {
        // The buffer holds one slice; the m_pending bytes of a partial frame stay at its start
        // between reads.
        m_handler = std::move(handler);
        m_bytesPerFrame = format.bytesPerFrame();
        m_buffer.resize(static_cast<qsizetype>(framesPerBuffer) * m_bytesPerFrame);
        m_source = new QAudioSource(device, format, this);
        // For example, at 48 kHz 16-bit mono, 40 ms is 1920 frames or 3840 bytes.
        m_source->setBufferSize(static_cast<qsizetype>(format.bytesForDuration(deviceBufferMicroseconds)));
        connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
            // An error stop that close() did not cause, such as an unplugged device, is reported
            // as a configuration change; m_closing keeps the stops made by close() or a failed
            // open quiet.
            if (state == QAudio::StoppedState && m_source->error() != QAudio::NoError && !m_closing)
                emit m_engine->configurationChanged();
        });
        m_io = m_source->start();
        // start() can hand back a device yet leave an error set, so both are checked; with no
        // error code the failure is described as an open error.
        if (m_io == nullptr || m_source->error() != QAudio::NoError) {
            const QString description
                = describe(m_source->error() != QAudio::NoError ? m_source->error() : QAudio::OpenError);
            // Set before the delete, so no state change from the discarded source is reported.
            m_closing = true;
            delete m_source;
            m_source = nullptr;
            m_io = nullptr;
            return description;
        }
        // Data is pulled on readyRead, from the capture thread's event loop.
        connect(m_io, &QIODevice::readyRead, this, &Worker::drainDevice);
        return {};
    }

    // Capture thread. Takes what the device already holds, then stops it.
    void close()
    {
        m_closing = true;
        if (m_source == nullptr)
            return;
        // Draining before stop() hands audio already buffered by the device to the handler.
        drainDevice();
        m_source->stop();
        delete m_source;
        m_source = nullptr;
        m_io = nullptr;
    }

private:
    void drainDevice()
    {
        if (m_io == nullptr)
            return;
        for (;;) {
            // Each read appends after any leftover partial frame; the loop ends when the device
            // has nothing more.
            const qint64 read = m_io->read(m_buffer.data() + m_pending, m_buffer.size() - m_pending);
            if (read <= 0)
                return;
            const qint64 available = m_pending + read;
            // Take a 4096-byte buffer and 4-byte frames: a read of 4094 bytes with none pending
            // passes 4092 bytes (1023 frames) on and moves the 2 leftover bytes to the front for
            // the next read.
            const qint64 whole = available - available % m_bytesPerFrame;
            if (whole > 0)
                m_handler(QByteArrayView(m_buffer.constData(), whole));
            m_pending = available - whole;
            if (m_pending > 0)
                std::memmove(m_buffer.data(), m_buffer.constData() + whole, static_cast<std::size_t>(m_pending));
        }
    }

    QtCaptureEngine* m_engine;
    BufferHandler m_handler;
    QAudioSource* m_source = nullptr;
    QIODevice* m_io = nullptr;
    QByteArray m_buffer;
    qint64 m_pending = 0;
    // Stays 1 until open() sets the real size, so the modulo always has a nonzero divisor.
    int m_bytesPerFrame = 1;
    bool m_closing = false;
};

// Looks up the server's default source name among Qt's inputs by id; an absent, empty or unmatched
// name falls back to Qt's default.
QAudioDevice QtCaptureEngine::defaultInput()
{
    if (const auto name = PulseDefaultInput::instance().name(); name && !name->isEmpty()) {
        const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
        for (const QAudioDevice& device : inputs)
            if (device.id() == *name)
                return device;
    }
    return QMediaDevices::defaultAudioInput();
}

QtCaptureEngine::QtCaptureEngine()
    : m_device(MicrophoneChoice::input())
{
    // With no device the format stays invalid, and start() reports no input device.
    if (!m_device.isNull())
        m_format = m_device.preferredFormat();
    m_thread.setObjectName(QStringLiteral("meravox-capture"));
}

QtCaptureEngine::~QtCaptureEngine()
{
    stop();
}

Result<void, RecorderError> QtCaptureEngine::start(BufferHandler handler)
{
    if (m_device.isNull() || !m_format.isValid())
        return RecorderError::noInputDevice();
    // Starting again first ends the previous recording and its thread.
    stop();
    m_worker = new Worker(this);
    m_worker->moveToThread(&m_thread);
    // The worker is deleted on its own thread once that thread's loop finishes.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start(QThread::TimeCriticalPriority);

    QString failure;
    // Blocks until open() returns on the capture thread, so the lambda's references to failure and
    // handler stay valid.
    QMetaObject::invokeMethod(
        m_worker, [&] { failure = m_worker->open(m_device, m_format, std::move(handler)); },
        Qt::BlockingQueuedConnection);
    if (!failure.isEmpty()) {
        stop();
        return RecorderError::engineFailed(failure);
    }

    // The watchers are set up only after a successful open, and stop() removes each of them.
    m_devices = new QMediaDevices(this);
    connect(m_devices, &QMediaDevices::audioInputsChanged, this, &CaptureEngine::configurationChanged);
    connect(&PulseDefaultInput::instance(), &PulseDefaultInput::changed, this, &CaptureEngine::configurationChanged);
    m_defaultInputPoll.setInterval(defaultInputPollMilliseconds);
    // Compares ids: picking another device, unplugging the chosen one, or the default moving while
    // it is in use makes input() differ from m_device.
    connect(&m_defaultInputPoll, &QTimer::timeout, this, [this] {
        // The chosen device coming or going, or a new default while none is chosen (or the
        // chosen one is missing), moves the recording over.
        if (MicrophoneChoice::input().id() != m_device.id())
            emit configurationChanged();
    });
    m_defaultInputPoll.start();
    return {};
}

void QtCaptureEngine::stop()
{
    // The timer's connections are dropped so that the next start() does not add a second timeout
    // lambda.
    m_defaultInputPoll.stop();
    m_defaultInputPoll.disconnect();
    // Drops this engine's connection to the long-lived watcher, which start() makes anew each
    // time.
    disconnect(&PulseDefaultInput::instance(), nullptr, this, nullptr);
    // Deleting the QMediaDevices also ends its audioInputsChanged connection.
    delete m_devices;
    m_devices = nullptr;
    // close() must run on the capture thread, which owns the source. The blocking call waits until
    // the last buffered audio has gone out, and only then does the thread quit, deleting the
    // worker.
    if (m_thread.isRunning()) {
        QMetaObject::invokeMethod(
            m_worker, [worker = m_worker] { worker->close(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    // The worker is already scheduled for deletion by the finished connection; only the pointer is
    // cleared here.
    m_worker = nullptr;
}

// Error codes outside the cases listed get the generic text.
QString QtCaptureEngine::describe(QAudio::Error error)
{
    switch (error) {
    case QAudio::NoError:
        return QStringLiteral("no error");
    case QAudio::OpenError:
        return QStringLiteral("the input device could not be opened");
    case QAudio::IOError:
        return QStringLiteral("the input device stopped delivering audio");
    case QAudio::UnderrunError:
        return QStringLiteral("the input device fell behind");
    case QAudio::FatalError:
        return QStringLiteral("the audio system failed");
    }
    return QStringLiteral("unknown audio error");
}
