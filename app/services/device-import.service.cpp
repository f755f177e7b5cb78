#include "services/device-import.service.h"

#include "helpers/sqlite.helper.h"
#include "helpers/store-database.helper.h"

#include <QStringList>

namespace app {

namespace {

// What the import writes, taken from the devices on the caller's thread: the
// database thread sees plain values only.
struct ImportRows
{
    QStringList columns;
    QList<QList<sqlite::Value>> imported;
    QList<qint64> replacedIds;
};

ImportRows importRows(const QList<DevicePtr> &imported, const QList<DevicePtr> &replaced)
{
    ImportRows rows;
    // Columns and values both come from Device::toMap, so they cannot drift apart.
    if (!imported.isEmpty()) {
        for (const auto &entry : imported.first()->toMap())
            rows.columns.append(entry.first);
    }
    for (const DevicePtr &device : imported) {
        QList<sqlite::Value> values;
        for (auto &entry : device->toMap())
            values.append(std::move(entry.second));
        rows.imported.append(std::move(values));
    }
    for (const DevicePtr &device : replaced) {
        if (device->id())
            rows.replacedIds.append(*device->id());
    }
    return rows;
}

// One piece of work on the database thread, so no other store operation on the
// connection can land inside the transaction.
void storeInOneTransaction(sqlite::Database &db, const ImportRows &rows)
{
    sqlite::Transaction transaction(db, sqlite::Transaction::Mode::Immediate);
    // New rows first: SQLite gives a new row the largest id in use plus one,
    // so no imported device takes the id of a replaced one, which a link, the
    // widget or a control may still name.
    if (!rows.imported.isEmpty()) {
        QStringList placeholders;
        for (qsizetype i = 0; i < rows.columns.size(); ++i)
            placeholders.append(QStringLiteral("?"));
        sqlite::Statement insert =
            db.prepare(QStringLiteral("INSERT OR REPLACE INTO devices (%1) VALUES (%2)")
                           .arg(rows.columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))));
        for (const QList<sqlite::Value> &values : rows.imported) {
            insert.bindAll(values);
            while (insert.step()) {
            }
            insert.reset();
        }
    }
    if (!rows.replacedIds.isEmpty()) {
        sqlite::Statement remove = db.prepare(QStringLiteral("DELETE FROM devices WHERE id = ?"));
        for (const qint64 id : rows.replacedIds) {
            remove.bind(1, id);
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
    return storeQuery(
        _database, [rows = importRows(imported, replaced)](sqlite::Database &db) { storeInOneTransaction(db, rows); });
}

} // namespace app
