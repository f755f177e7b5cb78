#pragma once

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QObject>

#include <source_location>
#include <utility>

namespace platform::coro {

// Starts `task` with nobody awaiting it: it runs on by itself, and what it throws is logged in
// `category` instead of being dropped with the task. A std::runtime_error is a failure of the
// world outside (a channel, the database, a socket, a file) that the task left to its starter:
// a warning. Anything else is a programming error: logged as critical, and a debug build stops
// on it. `context` names the starter in the log; it may be null or be destroyed while the task
// runs (the task itself must recheck whatever it works on after each wait).
void startDetached(QCoro::Task<> task, const QObject *context, QMessageLogger::CategoryFunction category,
                   std::source_location where = std::source_location::current());

namespace detail {
template <typename T> QCoro::Task<> discardValue(QCoro::Task<T> task)
{
    co_await std::move(task);
}
} // namespace detail

// A task with a value: the value is not wanted, only its failure is logged.
template <typename T>
void startDetached(QCoro::Task<T> task, const QObject *context, QMessageLogger::CategoryFunction category,
                   std::source_location where = std::source_location::current())
{
    startDetached(detail::discardValue(std::move(task)), context, category, where);
}

} // namespace platform::coro
