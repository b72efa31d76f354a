/*
 * Holds the user's answer for the file job suspended in wait(). answer() either resumes the
 * waiting job through a queued call on m_context, or, between arm() and the job's suspension,
 * keeps the answer in m_early, where await_ready picks it up without suspending.
 */
#include "app/core/FilePromptWaiter.h"

#include <QMetaObject>

#include <utility>

FilePromptWaiter::FilePromptWaiter()
    : m_context(std::make_unique<QObject>())
{
}

FilePromptWaiter::~FilePromptWaiter() = default;

void FilePromptWaiter::arm()
{
    m_armed = true;
    m_early.reset();
}

bool FilePromptWaiter::Awaiter::await_ready() noexcept
{
    // A job already waiting, or no early answer, sends this job on to await_suspend.
    if (m_waiter.m_waiting || !m_waiter.m_early)
        return false;
    m_answer = *std::exchange(m_waiter.m_early, std::nullopt);
    m_waiter.m_armed = false;
    return true;
}

bool FilePromptWaiter::Awaiter::await_suspend(std::coroutine_handle<> handle) noexcept
{
    // A second job gets false at once, and the first job's wait stays as it was.
    if (m_waiter.m_waiting) {
        m_answer = false;
        return false;
    }
    m_waiter.m_waiting = this;
    m_waiter.m_handle = handle;
    m_waiter.m_armed = false;
    return true;
}

bool FilePromptWaiter::answer(bool accept)
{
    if (!m_waiting) {
        if (!m_armed || m_early)
            return false;
        m_early = accept;
        return true;
    }
    std::exchange(m_waiting, nullptr)->m_answer = accept;
    QMetaObject::invokeMethod(
        m_context.get(), [handle = std::exchange(m_handle, {})] { handle.resume(); }, Qt::QueuedConnection);
    return true;
}
