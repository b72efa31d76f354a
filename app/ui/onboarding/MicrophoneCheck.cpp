/*
 * Opens a recorder from the factory and polls its level every 50 ms until the level reaches
 * speechLevel or the 3-second deadline fires. Either way, finish stops both timers and the
 * recorder, and finished is emitted once.
 */
#include "app/ui/onboarding/MicrophoneCheck.h"

#include "app/audio/Recorder.h"

MicrophoneCheck::MicrophoneCheck(RecorderFactory factory, QObject* parent)
    : QObject(parent)
    , m_factory(std::move(factory))
{
    m_poll.setInterval(50);
    connect(&m_poll, &QTimer::timeout, this, &MicrophoneCheck::poll);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(false); });
}

MicrophoneCheck::~MicrophoneCheck()
{
    // Stopping here, on destruction, emits no finished signal.
    if (m_recorder)
        m_recorder->stop();
}

bool MicrophoneCheck::start()
{
    // A check already running is left as it is and counts as started.
    if (m_recorder)
        return true;
    std::unique_ptr<Recorder> recorder = m_factory ? m_factory() : nullptr;
    // No factory, no recorder, or a recorder that fails to start leaves nothing running and starts
    // no timers.
    if (!recorder || !recorder->start())
        return false;
    m_recorder = std::move(recorder);
    m_poll.start();
    m_deadline.start(duration);
    return true;
}

void MicrophoneCheck::poll()
{
    if (m_recorder && m_recorder->level() >= speechLevel)
        finish(true);
}

void MicrophoneCheck::finish(bool heard)
{
    m_poll.stop();
    m_deadline.stop();
    // A second call, e.g. when the poll and the deadline are both due, finds no recorder and emits
    // nothing.
    if (!m_recorder)
        return;
    m_recorder->stop();
    // The meter may still hold the recorder's source until the signal is handled.
    std::unique_ptr<Recorder> done = std::move(m_recorder);
    emit finished(heard);
}
