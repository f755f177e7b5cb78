#pragma once

#include "helpers/database-thread.helper.h"
#include "helpers/database.helper.h"
#include "helpers/sqlite.helper.h"
#include "platform/plugins/app_group_directory/AppGroupDirectory.h"

#include <QCoro/QCoroTask>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dbtest {

// Every row of a query, one "a|b|NULL" text per row, so failures print readably.
std::vector<std::string> dump(app::sqlite::Database &db, const QString &sql);

// name:type:notnull:pk per column, in column order.
std::vector<std::string> columnsOf(app::sqlite::Database &db, const QString &table);

// Table names, sorted.
std::vector<std::string> tablesOf(app::sqlite::Database &db);

// Writes a file by hand, bypassing the helper: the files older versions left.
void writeFile(const QString &path, const QStringList &statements, int userVersion);

// The move of an old file as start-up runs it: on the database thread over `directory`.
QCoro::Task<void> migrateOnItsThread(app::AppGroupDirectoryPtr directory);

// What the connection of a database thread shows: its file and schema version.
struct OpenedConnection
{
    QString path;
    int userVersion = 0;
    const void *handle = nullptr; // tells connections apart
};

// Opens the thread's connection, if it is not open yet, and tells what it is.
QCoro::Task<OpenedConnection> connectionOf(app::DatabaseThread &thread);

// A locator that reports fixed folders.
class FixedAppGroupDirectory : public platform::plugins::AppGroupDirectory
{
public:
    FixedAppGroupDirectory(std::optional<QString> container, std::optional<QString> documents)
        : _container(std::move(container))
        , _documents(std::move(documents))
    {
    }
    std::optional<QString> containerDirectory(const QString &) const override { return _container; }
    std::optional<QString> documentsDirectory() const override { return _documents; }

private:
    std::optional<QString> _container;
    std::optional<QString> _documents;
};

// Installs a locator for one scope.
class ScopedLocator
{
public:
    ScopedLocator(std::optional<QString> container, std::optional<QString> documents)
        : _previous(platform::plugins::AppGroupDirectory::instance())
    {
        platform::plugins::AppGroupDirectory::setInstance(
            std::make_shared<FixedAppGroupDirectory>(std::move(container), std::move(documents)));
    }
    ~ScopedLocator() { platform::plugins::AppGroupDirectory::setInstance(_previous); }
    ScopedLocator(const ScopedLocator &) = delete;
    ScopedLocator &operator=(const ScopedLocator &) = delete;

private:
    std::shared_ptr<const platform::plugins::AppGroupDirectory> _previous;
};

} // namespace dbtest
