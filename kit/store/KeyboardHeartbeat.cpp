/*
 * Drives the host's heartbeat from a QTimer. Beats every 3 s keep within the 8 s freshness window
 * even if one beat is missed.
 */
#include "kit/store/KeyboardHeartbeat.h"

#include "kit/store/KeyboardHandoff.h"

KeyboardHeartbeat::KeyboardHeartbeat(QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(3000);
    connect(&m_timer, &QTimer::timeout, this, [] { KeyboardHandoff::heartbeat(); });
}

void KeyboardHeartbeat::start()
{
    KeyboardHandoff::heartbeat();
    m_timer.start();
}

void KeyboardHeartbeat::cancel()
{
    m_timer.stop();
}
