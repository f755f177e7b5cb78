#pragma once

#include "support/EventLoop.h"

#include <QCoroTask>

#include <memory>
#include <optional>

// Starts a task and keeps its result for the test to look at; the result
// outlives this object if the task finishes later.
template <typename T> class TaskResult
{
public:
    explicit TaskResult(QCoro::Task<T> task)
        : _result(std::make_shared<std::optional<T>>())
    {
        store(std::move(task), _result);
    }

    bool ready() const { return _result->has_value(); }
    const T &value() const { return **_result; }

    // Runs the event loop until the task has finished (or a bound passed).
    bool wait()
    {
        return testsupport::runUntil([this] { return ready(); });
    }

private:
    static QCoro::Task<void> store(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> result)
    {
        *result = co_await std::move(task);
    }

    std::shared_ptr<std::optional<T>> _result;
};
