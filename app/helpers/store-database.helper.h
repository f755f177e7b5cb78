#pragma once

#include "helpers/database.helper.h"
#include "helpers/sqlite.helper.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace app {

// Gives the stores the connection their statements run on.
using DatabaseProvider = std::function<QCoro::Task<std::shared_ptr<sqlite::Database>>()>;

// Where DeviceService, GroupService and UserService get their connection.
// Start-up calls it once, before the first store operation, with `database`
// (the shared file in the application-group container); tests give a file of
// their own. Until it has run, every store operation fails.
void initialiseStores(DatabaseProvider provider = &database);

// The stores' connection; throws sqlite::Error (SQLITE_MISUSE) before
// initialiseStores.
QCoro::Task<std::shared_ptr<sqlite::Database>> storeDatabase();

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
