#pragma once

#include <QCoro/QCoroTask>
#include <QThread>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace app {

namespace sqlite {
class Database;
}

// App's one connection to the device database, owned by a thread of its own: the
// connection is opened, used and closed there and nowhere else. Work is posted to
// that thread and runs one piece at a time in the order it was posted (one queue),
// so writes land in the order the stores made them. The awaiting coroutine is
// resumed later from the application's event loop with the value or the exception
// the work gave, never inline and never on the database thread; when the
// application object is gone by then, it is not resumed at all.
//
// Made, awaited and destroyed on the application's thread (the UI thread).
class DatabaseThread
{
public:
    // Opens the connection; runs on the database thread at the first query, and
    // again at the next one after it threw.
    using Opener = std::function<std::shared_ptr<sqlite::Database>()>;

    explicit DatabaseThread(Opener open);
    // close().
    ~DatabaseThread();
    DatabaseThread(const DatabaseThread &) = delete;
    DatabaseThread &operator=(const DatabaseThread &) = delete;

    // Runs `work(connection)` on the database thread after everything posted
    // before it. The call is posted at once, when query() is called, not when its
    // task is first awaited. What `work` captures must be safe to use from another
    // thread: plain values, no QObject and no Device.
    template <typename Work> QCoro::Task<std::invoke_result_t<Work &, sqlite::Database &>> query(Work work)
    {
        using Result = std::invoke_result_t<Work &, sqlite::Database &>;
        return call<Result>([this, work = std::move(work)]() mutable -> Result { return work(connection()); });
    }

    // The same without the connection, for work on the file itself before it is opened.
    template <typename Work> QCoro::Task<std::invoke_result_t<Work &>> run(Work work)
    {
        return call<std::invoke_result_t<Work &>>(std::move(work));
    }

    // Takes no more work (later calls fail with sqlite::Error SQLITE_MISUSE), lets
    // the work already posted run to its end, closes the connection on its own
    // thread and joins the thread. The answers of that work still reach their
    // awaiters through the event loop. Idempotent.
    void close();

    bool isClosed() const noexcept { return _closed; }

private:
    template <typename Result> struct Reply
    {
        using Stored = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;
        std::optional<Stored> value;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;

        Result take()
        {
            if (error)
                std::rethrow_exception(error);
            if constexpr (std::is_void_v<Result>)
                return;
            else
                return std::move(*value);
        }
    };

    template <typename Result> class Call
    {
    public:
        Call(DatabaseThread &thread, std::function<Result()> work)
            : _thread(thread)
            , _work(std::move(work))
        {
        }

        bool await_ready() const noexcept { return false; }

        void await_suspend(std::coroutine_handle<> waiter)
        {
            _reply->waiter = waiter;
            _thread.post(
                [reply = _reply, work = std::move(_work)]() mutable {
                    try {
                        if constexpr (std::is_void_v<Result>) {
                            work();
                            reply->value.emplace();
                        } else {
                            reply->value.emplace(work());
                        }
                    } catch (...) {
                        reply->error = std::current_exception();
                    }
                    resumeLater(reply->waiter);
                },
                [reply = _reply] {
                    reply->error = closedError();
                    resumeLater(reply->waiter);
                });
        }

        Result await_resume() { return _reply->take(); }

    private:
        DatabaseThread &_thread;
        std::function<Result()> _work;
        std::shared_ptr<Reply<Result>> _reply = std::make_shared<Reply<Result>>();
    };

    // A coroutine that starts at once: the work is posted before query() returns.
    template <typename Result> QCoro::Task<Result> call(std::function<Result()> work)
    {
        co_return co_await Call<Result>(*this, std::move(work));
    }

    // Queues `job` behind everything posted before; once closed, calls `refused` instead.
    void post(std::function<void()> job, const std::function<void()> &refused);
    // Resumes `waiter` from the application's event loop.
    static void resumeLater(std::coroutine_handle<> waiter);
    static std::exception_ptr closedError();

    // On the database thread only: the connection, opened at first use.
    sqlite::Database &connection();

    Opener _open;
    std::shared_ptr<sqlite::Database> _connection;
    QThread _thread;
    QObject *_worker = nullptr; // lives on _thread
    bool _closed = false;
};

} // namespace app
