#pragma once

#include "helpers/database-provider.helper.h"
#include "platform/channels/DeviceDatabaseFile.h"
#include "platform/plugins/app_group_directory/AppGroupDirectory.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace app {

class DatabaseThread;

namespace sqlite {
class Database;
}

// The application group whose container the host and the widget share with us.
inline constexpr QLatin1StringView appGroupId = platform::channels::DeviceDatabaseFile::appGroupId;
// The database file, relative to the container (or to the default folder).
inline constexpr QLatin1StringView databaseFilePath = platform::channels::DeviceDatabaseFile::relativePath;
// The schema version written to `user_version`.
inline constexpr int databaseVersion = 13;
// How long a statement waits while a reader in another process holds the file.
inline constexpr std::chrono::milliseconds databaseBusyTimeout{2000};

// The move of an old database out of the documents folder failed.
class DatabaseMoveError : public std::runtime_error
{
public:
    explicit DatabaseMoveError(const QString &reason);
    const QString &reason() const noexcept { return _reason; }

private:
    QString _reason;
};

// Where the database lives: the application-group directory start-up made once
// (AppGroupDirectory::instance() at that moment). Null knows no folder.
using AppGroupDirectoryPtr = std::shared_ptr<const platform::plugins::AppGroupDirectory>;

// The database shared by every store: a thread of its own holding App's one
// connection to the file under `directory`. Nothing is opened yet: the first
// query asks `directory` for the folder and opens the file there (see
// openDatabase); when that throws sqlite::Error the query fails with it and the
// next one tries again. The connection stays open until the thread is closed.
std::shared_ptr<DatabaseThread> database(AppGroupDirectoryPtr directory);

// A provider that gives the stores `thread`.
DatabaseProvider databaseProvider(std::shared_ptr<DatabaseThread> thread);

// The application-group container, or the default folder (the documents folder,
// where older versions kept the file) when there is none. Throws sqlite::Error
// when neither is known.
QCoro::Task<QString> getDbPath(AppGroupDirectoryPtr directory);

// Moves a database left in the documents folder into the container. Only a
// file SQLite reads as a database with the devices table is moved, copied
// through SQLite (so a cut-short transaction is rolled back and rows still in
// a write-ahead log come along); anything else stays where it is, with a log
// line. A file it replaces in the container is kept beside it as
// "database.db.replaced" (the latest only). Run once at start-up, before the
// first open; without a directory there is nothing to move. Throws DatabaseMoveError when the copy fails, or when the
// old file can neither be deleted nor renamed aside. Runs on `thread`, behind
// whatever was posted there before and ahead of every query posted after it.
QCoro::Task<void> migrateDatabase(DatabaseThread &thread, AppGroupDirectoryPtr directory);

// Opens the file at `path` on a connection of its own (creating the file and its
// folder when missing) and brings the schema to `databaseVersion`. Whatever the
// stored version, a `devices` table whose ids SQLite may hand out again (files
// of older builds) is rebuilt with AUTOINCREMENT in the same transaction, its
// rows, ids and column order kept. A file that cannot be written (a read-only
// container, whatever its journal) fails the open rather than every later
// write. `database` opens its one shared connection with this, on its thread.
std::shared_ptr<sqlite::Database> openDatabase(const QString &path);

// Schema routines run inside the opening transaction.
void _onCreate(sqlite::Database &db, int version);
void _onUpgrade(sqlite::Database &db, int oldVersion, int newVersion);

} // namespace app
