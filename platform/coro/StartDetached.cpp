#include "platform/coro/StartDetached.h"

#include <QByteArray>
#include <QPointer>

#include <stdexcept>

namespace platform::coro {

namespace {

struct Starter
{
    QByteArray name; // the class, taken at the start: the context may be gone by the end
    QPointer<const QObject> alive;
    bool hadContext = false;
    std::source_location where;

    QByteArray describe() const
    {
        QByteArray text = QByteArray(where.file_name()) + ':' + QByteArray::number(where.line());
        if (hadContext)
            text += " (" + name + (alive ? QByteArrayLiteral(")") : QByteArrayLiteral(", since destroyed)"));
        return text;
    }
};

QCoro::Task<> awaitDetached(QCoro::Task<> task, Starter starter, QMessageLogger::CategoryFunction category)
{
    bool unexpected = false;
    try {
        co_await std::move(task);
    } catch (const std::runtime_error &error) {
        qCWarning(category).noquote() << "detached task from" << starter.describe() << "failed:" << error.what();
    } catch (const std::exception &error) {
        qCCritical(category).noquote() << "unexpected exception in detached task from" << starter.describe() << ':'
                                       << error.what();
        unexpected = true;
    } catch (...) {
        qCCritical(category).noquote() << "unexpected non-standard exception in detached task from"
                                       << starter.describe();
        unexpected = true;
    }
    // Release builds carry on: the task has ended, and the line above says why.
    Q_ASSERT_X(!unexpected, "platform::coro::startDetached", "unexpected exception in a detached task");
}

} // namespace

void startDetached(QCoro::Task<> task, const QObject *context, QMessageLogger::CategoryFunction category,
                   std::source_location where)
{
    Starter starter{context ? QByteArray(context->metaObject()->className()) : QByteArray(),
                    QPointer<const QObject>(context), context != nullptr, where};
    // The wrapper never throws, so dropping its handle loses nothing; it frees itself when done.
    [[maybe_unused]] QCoro::Task<> running = awaitDetached(std::move(task), std::move(starter), category);
}

} // namespace platform::coro
