#pragma once

#include <QCoroTask>

#include <utility>

// Runs a coroutine to completion from a test body (tests may spin an event loop; the program
// never does).
template <typename T> T runTask(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

inline void runTask(QCoro::Task<>&& task)
{
    QCoro::waitFor(std::move(task));
}
