#pragma once

#include <QObject>
#include <QTimer>

// Keeps the companion keyboard's view of the host fresh: a heartbeat now and every 3 seconds
// until cancel() or destruction.
class KeyboardHeartbeat : public QObject {
    Q_OBJECT
public:
    explicit KeyboardHeartbeat(QObject* parent = nullptr);
    void start();
    void cancel();
    bool isActive() const { return m_timer.isActive(); }

private:
    QTimer m_timer;
};
