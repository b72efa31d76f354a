#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class Recorder;

// A short listen on the microphone: it counts as working once a level loud enough for speech
// arrives, and gives up after three seconds. The samples are thrown away.
class MicrophoneCheck : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds duration {3000};
    // On the recorder's 0…1 scale: about −45 dBFS, well above a quiet room.
    static constexpr double speechLevel = 0.5;

    using RecorderFactory = std::function<std::unique_ptr<Recorder>()>;

    explicit MicrophoneCheck(RecorderFactory factory, QObject* parent = nullptr);
    ~MicrophoneCheck() override;

    // False when no microphone could be opened; `finished` then never comes.
    bool start();
    bool isRunning() const { return m_recorder != nullptr; }
    // The recorder of the running check, for a live meter; null otherwise.
    Recorder* recorder() const { return m_recorder.get(); }

signals:
    // heard: speech-level sound arrived before the time was up.
    void finished(bool heard);

private:
    void poll();
    void finish(bool heard);

    RecorderFactory m_factory;
    std::unique_ptr<Recorder> m_recorder;
    QTimer m_poll;
    QTimer m_deadline;
};
