#pragma once

#include <QCoroTask>

#include <optional>
#include <utility>

// Runs a coroutine to completion from a test body (tests may spin an event loop; the program
// never does). Works for results that have no default value, such as Result<T, E>.
template <typename T> T runTask(QCoro::Task<T>&& task)
{
    std::optional<T> result;
    QCoro::waitFor([](QCoro::Task<T> inner, std::optional<T>& out) -> QCoro::Task<> {
        out.emplace(co_await std::move(inner));
    }(std::move(task), result));
    return std::move(*result);
}

inline void runTask(QCoro::Task<>&& task)
{
    QCoro::waitFor(std::move(task));
}
