#include "core/FilePromptWaiter.h"

#include <QMetaObject>

#include <utility>

FilePromptWaiter::FilePromptWaiter()
    : m_context(std::make_unique<QObject>())
{
}

FilePromptWaiter::~FilePromptWaiter() = default;

bool FilePromptWaiter::Awaiter::await_suspend(std::coroutine_handle<> handle) noexcept
{
    if (m_waiter.m_waiting) {
        m_answer = false;
        return false;
    }
    m_waiter.m_waiting = this;
    m_waiter.m_handle = handle;
    return true;
}

bool FilePromptWaiter::answer(bool accept)
{
    if (!m_waiting)
        return false;
    std::exchange(m_waiting, nullptr)->m_answer = accept;
    QMetaObject::invokeMethod(
        m_context.get(), [handle = std::exchange(m_handle, {})] { handle.resume(); }, Qt::QueuedConnection);
    return true;
}
