#include "helpers/store-database.helper.h"

#include <sqlite3.h>

#include <utility>

namespace app {

namespace {

// UI thread only.
DatabaseProvider &provider()
{
    static DatabaseProvider current;
    return current;
}

} // namespace

void initialiseStores(DatabaseProvider databaseProvider)
{
    provider() = std::move(databaseProvider);
}

QCoro::Task<std::shared_ptr<sqlite::Database>> storeDatabase()
{
    // A copy: a later initialiseStores must not pull the function from under a running call.
    const DatabaseProvider current = provider();
    if (!current)
        throw sqlite::Error(SQLITE_MISUSE, QStringLiteral("the stores have no database yet"));
    auto db = co_await current();
    if (!db)
        throw sqlite::Error(SQLITE_MISUSE, QStringLiteral("the stores were given no database"));
    co_return db;
}

StoreError::StoreError(const QString &reason)
    : std::runtime_error(reason.toStdString())
    , _reason(reason)
{
}

} // namespace app
