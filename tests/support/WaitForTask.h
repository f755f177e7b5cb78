#pragma once

#include "support/EventLoop.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace testsupport {

namespace detail {

template <typename T>
QCoro::Task<void> captureTask(QCoro::Task<T> task, std::optional<T> &value, std::exception_ptr &error, bool &done)
{
    try {
        value.emplace(co_await task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
}

inline QCoro::Task<void> captureTask(QCoro::Task<void> task, std::exception_ptr &error, bool &done)
{
    try {
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
}

} // namespace detail

// Runs the event loop until `task` has finished and gives its result, rethrowing
// what it threw (QCoro::waitFor swallows exceptions). Throws std::runtime_error
// when the task is still running after `bound`.
template <typename T> T waitForTask(QCoro::Task<T> task, std::chrono::milliseconds bound = std::chrono::seconds(10))
{
    std::exception_ptr error;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
        auto waiter = detail::captureTask(std::move(task), error, done);
        if (!done && !runUntil([&] { return done; }, bound))
            throw std::runtime_error("task still running");
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> value;
        auto waiter = detail::captureTask(std::move(task), value, error, done);
        if (!done && !runUntil([&] { return done; }, bound))
            throw std::runtime_error("task still running");
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
}

} // namespace testsupport
