#include "app/core/CeilingTimer.h"

#include <QCoroTimer>

#include <chrono>
#include <cmath>

CeilingTimer::CeilingTimer(QObject* parent)
    : QObject(parent)
{
}

void CeilingTimer::arm(RecordingCeiling::Allowance allowance)
{
    cancel();
    m_armed = allowance;
    run(allowance, m_generation);
}

void CeilingTimer::cancel()
{
    // The sleep ends at once; the timer then sees a newer generation and does nothing.
    ++m_generation;
    m_armed.reset();
    if (m_timer)
        m_timer->start(0);
}

QCoro::Task<> CeilingTimer::run(RecordingCeiling::Allowance allowance, quint64 generation)
{
    QPointer<CeilingTimer> self(this);
    // QTimer runs on the monotonic clock.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(std::llround(allowance.seconds * 1000)));
    m_timer = &timer;
    co_await timer;
    if (!self || self->m_generation != generation)
        co_return;
    self->m_armed.reset();
    emit self->reached(allowance.reason);
}
