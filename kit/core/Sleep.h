#pragma once

#include <QCoroTimer>
#include <QTimer>

#include <chrono>

// Suspends for at least `duration`. QCoro::sleepFor uses a coarse timer, which may fire up to 5 %
// early; waits whose length matters to another program (the paste's read window) use this.
inline QCoro::Task<> sleepAtLeast(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}
