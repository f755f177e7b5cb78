/*
 * Keeps the folders of the groups table, each call queued as a storeQuery job on the database
 * connection. Reading goes through readGroups, which logs and skips malformed rows; adding and
 * renaming run one statement each through run. Deleting runs two statements in one immediate
 * transaction, removing the folder and clearing groupId on its devices. An unsaved folder's id is
 * bound as NULL, which no id = ? comparison matches.
 */
#include "services/group.service.h"

#include "helpers/store-database.helper.h"

#include <QLoggingCategory>

#include <variant>

Q_LOGGING_CATEGORY(lcGroupStore, "pelzu.store.groups")

namespace app {

namespace {

using sqlite::Value;

Value idOf(const DeviceGroup &group)
{
    // NULL for a folder without an id; since id = NULL is never true, update and delete of such a
    // folder change nothing.
    return group.id ? Value(*group.id) : Value();
}

DeviceGroup groupFromRow(const sqlite::Row &row)
{
    // get_if yields null when the column holds another type, such as NULL or a real, which
    // groupFromRow turns into a StoreError.
    const auto *id = std::get_if<qint64>(&row.at(0));
    const auto *name = std::get_if<QString>(&row.at(1));
    if (!id || !name)
        throw StoreError(QStringLiteral("a folder row without an integer id or a text name"));
    return DeviceGroup{*id, *name};
}

QCoro::Task<> run(DatabaseProvider database, QString sql, QList<Value> arguments)
{
    // The SQL and arguments are moved into the job so it owns them after the caller's values are
    // gone.
    return storeQuery(std::move(database), [sql = std::move(sql), arguments = std::move(arguments)](
                                               sqlite::Database &db) { db.execute(sql, arguments); });
}

QCoro::Task<> removeGroup(DatabaseProvider database, Value id)
{
    return storeQuery(std::move(database), [id = std::move(id)](sqlite::Database &db) {
        // Both or neither: a folder gone while its devices still point at it would hide them from every folder.
        sqlite::Transaction transaction(db, sqlite::Transaction::Mode::Immediate);
        db.execute(QStringLiteral("DELETE FROM groups WHERE id = ?"), {id});
        db.execute(QStringLiteral("UPDATE devices SET groupId = NULL WHERE groupId = ?"), {id});
        transaction.commit();
    });
}

// Runs on the database thread.
QList<DeviceGroup> readGroups(sqlite::Database &db)
{
    QList<DeviceGroup> result;
    for (const sqlite::Row &row : db.query(QStringLiteral("SELECT id, name FROM groups ORDER BY name ASC"))) {
        // One bad row must not hide every folder; it stays in the table untouched.
        try {
            result.append(groupFromRow(row));
        } catch (const StoreError &error) {
            // The id is logged as -1 when it is not an integer, so the log line is written even
            // for a row with no usable id.
            const Value &id = row.at(0);
            qCWarning(lcGroupStore).noquote()
                << "skipping folder row" << (std::holds_alternative<qint64>(id) ? std::get<qint64>(id) : -1) << "-"
                << error.reason();
        }
    }
    return result;
}

} // namespace

GroupService::GroupService(DatabaseProvider database)
    : _database(std::move(database))
{
}

QCoro::Task<QList<DeviceGroup>> GroupService::groups()
{
    return storeQuery(_database, readGroups);
}

QCoro::Task<> GroupService::addGroup(const DeviceGroup &group)
{
    // Only the name is bound, so SQLite picks the id and any id in group is ignored.
    return run(_database, QStringLiteral("INSERT OR REPLACE INTO groups (name) VALUES (?)"), {group.name});
}

QCoro::Task<> GroupService::updateGroup(const DeviceGroup &group)
{
    return run(_database, QStringLiteral("UPDATE groups SET name = ? WHERE id = ?"), {group.name, idOf(group)});
}

QCoro::Task<> GroupService::deleteGroup(const DeviceGroup &group)
{
    return removeGroup(_database, idOf(group));
}

} // namespace app
