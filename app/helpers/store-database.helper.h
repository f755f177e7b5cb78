#pragma once

#include "helpers/database-provider.helper.h"
#include "helpers/database.helper.h"
#include "helpers/sqlite.helper.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace app {

// The connection `provider` gives; throws sqlite::Error (SQLITE_MISUSE) when a
// store was made without a provider or the provider gives no database.
QCoro::Task<std::shared_ptr<sqlite::Database>> storeDatabase(DatabaseProvider provider);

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
