#include "helpers/database-thread.helper.h"

#include "helpers/sqlite.helper.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <stdexcept>

namespace app {

DatabaseThread::DatabaseThread(Opener open)
    : _open(std::move(open))
{
    // Answers are delivered through the application's event loop, which must outlive the thread.
    if (!QCoreApplication::instance())
        throw std::logic_error("the database thread needs the application object");
    _worker = new QObject;
    _thread.setObjectName(QStringLiteral("pelzu-database"));
    _worker->moveToThread(&_thread);
    _thread.start();
}

DatabaseThread::~DatabaseThread()
{
    close();
}

void DatabaseThread::close()
{
    if (std::exchange(_closed, true))
        return;
    // Behind every piece of work posted so far, which all runs first: the connection is
    // closed on the thread that opened it, then that thread's loop ends.
    QMetaObject::invokeMethod(
        _worker,
        [this] {
            _connection.reset();
            _worker->deleteLater();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    _thread.wait();
}

void DatabaseThread::post(std::function<void()> job, const std::function<void()> &refused)
{
    // The awaiter is resumed on the application's thread, so only that thread may wait here.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        throw std::logic_error("the database is awaited on the application's thread only");
    if (_closed) {
        refused();
        return;
    }
    // Events to one receiver are delivered in the order they were posted: one FIFO queue.
    QMetaObject::invokeMethod(_worker, std::move(job), Qt::QueuedConnection);
}

void DatabaseThread::resumeLater(std::coroutine_handle<> waiter)
{
    // Runs on the database thread, or on the application's thread for refused work. The
    // application object outlives the database thread (close() joins it), so it can be
    // posted to; an answer still queued when the application object goes is dropped with it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

std::exception_ptr DatabaseThread::closedError()
{
    return std::make_exception_ptr(sqlite::Error(SQLITE_MISUSE, QStringLiteral("the database is closed")));
}

sqlite::Database &DatabaseThread::connection()
{
    if (!_connection) {
        if (!_open)
            throw sqlite::Error(SQLITE_MISUSE, QStringLiteral("no way to open the database"));
        // A failure reaches the work that asked; the next work tries again.
        _connection = _open();
        if (!_connection)
            throw sqlite::Error(SQLITE_MISUSE, QStringLiteral("the database could not be opened"));
    }
    return *_connection;
}

} // namespace app
