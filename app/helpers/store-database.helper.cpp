#include "helpers/store-database.helper.h"

#include <sqlite3.h>

#include <utility>

namespace app {

QCoro::Task<std::shared_ptr<sqlite::Database>> storeDatabase(DatabaseProvider provider)
{
    if (!provider)
        throw sqlite::Error(SQLITE_MISUSE, QStringLiteral("the store was made without a database"));
    auto db = co_await provider();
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
