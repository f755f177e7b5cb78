#pragma once

#include "helpers/database-provider.helper.h"
#include "types/device-group.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace app {

// The groups table (folders). Holds no cache.
class GroupService
{
public:
    // Statements run on the connection `database` gives.
    explicit GroupService(DatabaseProvider database);

    // Every folder ordered by name in binary order (upper case before lower case).
    // A row that is no folder (a name that is not text) is skipped with a log line.
    QCoro::Task<QList<DeviceGroup>> groups();

    // Stores a new folder with the group's name; the id comes from the table.
    QCoro::Task<> addGroup(const DeviceGroup &group);
    // Renames the folder with the group's id; no id, no change.
    QCoro::Task<> updateGroup(const DeviceGroup &group);
    // Deletes the folder and ungroups its devices, both or neither.
    QCoro::Task<> deleteGroup(const DeviceGroup &group);

private:
    DatabaseProvider _database;
};

} // namespace app
