/*
 * Throws the misuse error that storeQuery raises when no database can be reached, and builds
 * StoreError, which keeps its reason both as a QString and as what().
 */
#include "helpers/store-database.helper.h"

#include <sqlite3.h>

namespace app {

namespace detail {

void throwNoStoreDatabase(bool providerMissing)
{
    throw sqlite::Error(SQLITE_MISUSE, providerMissing ? QStringLiteral("the store was made without a database")
                                                       : QStringLiteral("the stores were given no database"));
}

} // namespace detail

StoreError::StoreError(const QString &reason)
    : std::runtime_error(reason.toStdString())
    , _reason(reason)
{
}

} // namespace app
