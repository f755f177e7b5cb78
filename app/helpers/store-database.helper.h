#pragma once

#include "helpers/database.helper.h"
#include "helpers/sqlite.helper.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace app {

// Gives the stores the connection their statements run on. Each store
// (DeviceService, GroupService, UserService, DeviceImportService) is made with
// one: start-up gives `database` (the shared file in the application-group
// container), tests a file of their own.
using DatabaseProvider = std::function<QCoro::Task<std::shared_ptr<sqlite::Database>>()>;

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
