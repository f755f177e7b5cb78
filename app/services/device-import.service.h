#pragma once

#include "helpers/database-provider.helper.h"
#include "types/device.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace app {

// Stores the devices of an imported file. Everything happens in one
// transaction, so a failure leaves the devices table as it was: an overwrite
// that fails half-way keeps the old list, and no half of a file is added.
class DeviceImportService
{
public:
    // Statements run on the connection `database` gives.
    explicit DeviceImportService(DatabaseProvider database);

    // Inserts `imported` as DeviceService::addDevice would, in file order, then
    // deletes the rows of `replaced` (by id; devices without one are skipped),
    // so no id of a replaced device is given to an imported one. Throws
    // sqlite::Error; then nothing has changed.
    QCoro::Task<> storeDevices(QList<DevicePtr> imported, QList<DevicePtr> replaced = {});

private:
    DatabaseProvider _database;
};

} // namespace app
