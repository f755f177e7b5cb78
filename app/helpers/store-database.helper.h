#pragma once

#include "helpers/database-provider.helper.h"
#include "helpers/database-thread.helper.h"
#include "helpers/database.helper.h"
#include "helpers/sqlite.helper.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace app {

namespace detail {
// sqlite::Error (SQLITE_MISUSE): a store made without a provider, or a provider that gave no thread.
[[noreturn]] void throwNoStoreDatabase(bool providerMissing);
} // namespace detail

// Runs `work(connection)` on the database thread that `provider` gives and gives
// its value, or throws what it threw, once the event loop brings the answer back
// (see DatabaseThread::query). Throws sqlite::Error (SQLITE_MISUSE) when a store
// was made without a provider or the provider gives no thread.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work &, sqlite::Database &>> storeQuery(DatabaseProvider provider, Work work)
{
    if (!provider)
        detail::throwNoStoreDatabase(true);
    std::shared_ptr<DatabaseThread> thread = co_await provider();
    // Waiting keeps neither the provider nor the thread: their owner decides when the thread stops.
    provider = nullptr;
    if (!thread)
        detail::throwNoStoreDatabase(false);
    auto answer = thread->query(std::move(work));
    thread.reset();
    co_return co_await std::move(answer);
}

// A stored value that the stores cannot turn into a value of the model.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString &reason);
    const QString &reason() const noexcept { return _reason; }

private:
    QString _reason;
};

} // namespace app
