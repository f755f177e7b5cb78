/*
 * Test helpers over the database code: they run the start-up migration on a database thread,
 * report which connection a thread holds, render query results as text rows and write database
 * files by hand at a chosen schema version. Results come back as string vectors so tests compare
 * them directly.
 */
#include "DatabaseTestSupport.h"

#include "helpers/database-thread.helper.h"
#include "support/SqliteDump.h"

#include <algorithm>

namespace dbtest {

QCoro::Task<void> migrateOnItsThread(app::AppGroupDirectoryPtr directory)
{
    // The thread is built from `directory` before that pointer is moved into the migration, and
    // this local keeps the thread alive until the migration finishes.
    const auto thread = app::database(directory);
    co_await app::migrateDatabase(*thread, std::move(directory));
}

QCoro::Task<OpenedConnection> connectionOf(app::DatabaseThread &thread)
{
    // The lambda runs on the database thread, so path, version and handle are read from the
    // connection that thread holds.
    return thread.query([](app::sqlite::Database &db) {
        return OpenedConnection{db.path(), db.userVersion(), db.handle()};
    });
}

std::vector<std::string> dump(app::sqlite::Database &db, const QString &sql)
{
    return testsupport::dumpRows(db, sql);
}

std::vector<std::string> columnsOf(app::sqlite::Database &db, const QString &table)
{
    // The table name is spliced into the SQL text rather than bound, and ordering by cid keeps
    // columns in declaration order.
    return dump(
        db, QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info('%1') ORDER BY cid").arg(table));
}

std::vector<std::string> tablesOf(app::sqlite::Database &db)
{
    // sqlite_schema returns rows in no promised order, hence the sort.
    auto tables = dump(db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'"));
    std::sort(tables.begin(), tables.end());
    return tables;
}

void writeFile(const QString &path, const QStringList &statements, int userVersion)
{
    auto db = app::sqlite::Database::open(path);
    for (const QString &statement : statements)
        db.execute(statement);
    // Set after every statement, so the file claims the version only once its schema is written.
    db.setUserVersion(userVersion);
}

} // namespace dbtest
