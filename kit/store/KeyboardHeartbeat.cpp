#include "kit/store/KeyboardHeartbeat.h"

#include "kit/store/SharedStore.h"

KeyboardHeartbeat::KeyboardHeartbeat(QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(3000);
    connect(&m_timer, &QTimer::timeout, this, [] { SharedStore::heartbeat(); });
}

void KeyboardHeartbeat::start()
{
    SharedStore::heartbeat();
    m_timer.start();
}

void KeyboardHeartbeat::cancel()
{
    m_timer.stop();
}
