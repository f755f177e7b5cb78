#include "services/device-import.service.h"

#include "helpers/sqlite.helper.h"
#include "helpers/store-database.helper.h"

#include <QStringList>

namespace app {

namespace {

// Runs start to end without giving way to the event loop, so no other store
// operation on the shared connection can land inside the transaction.
void storeInOneTransaction(sqlite::Database &db, const QList<DevicePtr> &imported, const QList<DevicePtr> &replaced)
{
    sqlite::Transaction transaction(db, sqlite::Transaction::Mode::Immediate);
    // New rows first: SQLite gives a new row the largest id in use plus one,
    // so no imported device takes the id of a replaced one, which a link, the
    // widget or a control may still name.
    if (!imported.isEmpty()) {
        // Columns and values both come from Device::toMap, so they cannot drift apart.
        QStringList columns;
        QStringList placeholders;
        for (const auto &entry : imported.first()->toMap()) {
            columns.append(entry.first);
            placeholders.append(QStringLiteral("?"));
        }
        sqlite::Statement insert =
            db.prepare(QStringLiteral("INSERT OR REPLACE INTO devices (%1) VALUES (%2)")
                           .arg(columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))));
        for (const DevicePtr &device : imported) {
            QList<sqlite::Value> values;
            for (auto &entry : device->toMap())
                values.append(std::move(entry.second));
            insert.bindAll(values);
            while (insert.step()) {
            }
            insert.reset();
        }
    }
    if (!replaced.isEmpty()) {
        sqlite::Statement remove = db.prepare(QStringLiteral("DELETE FROM devices WHERE id = ?"));
        for (const DevicePtr &device : replaced) {
            if (!device->id())
                continue;
            remove.bind(1, *device->id());
            while (remove.step()) {
            }
            remove.reset();
        }
    }
    transaction.commit();
}

} // namespace

DeviceImportService::DeviceImportService(DatabaseProvider database)
    : _database(std::move(database))
{
}

QCoro::Task<> DeviceImportService::storeDevices(QList<DevicePtr> imported, QList<DevicePtr> replaced)
{
    const std::shared_ptr<sqlite::Database> db = co_await storeDatabase(_database);
    storeInOneTransaction(*db, imported, replaced);
}

} // namespace app
