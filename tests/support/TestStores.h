#pragma once

#include "helpers/database.helper.h"
#include "helpers/sqlite.helper.h"
#include "helpers/store-database.helper.h"
#include "support/SqliteDump.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace testsupport {

// A database file of the current schema in a temporary folder, given to the
// stores (DeviceService, GroupService, UserService) for one scope. Tests read
// and write the same file through db() to set up rows and check what was stored.
class TestStores
{
public:
    TestStores()
    {
        if (!_folder.isValid())
            throw std::runtime_error("no temporary folder");
        _db = app::openDatabase(path());
        app::initialiseStores([db = _db] { return provide(db); });
    }
    // Opens a file the test has written itself (an older schema, say), upgrading it as start-up would.
    explicit TestStores(const std::function<void(const QString &path)> &writeFile)
    {
        if (!_folder.isValid())
            throw std::runtime_error("no temporary folder");
        writeFile(path());
        _db = app::openDatabase(path());
        app::initialiseStores([db = _db] { return provide(db); });
    }
    ~TestStores() { app::initialiseStores(nullptr); }
    TestStores(const TestStores &) = delete;
    TestStores &operator=(const TestStores &) = delete;

    QString path() const { return QDir(_folder.path()).filePath(QStringLiteral("database.db")); }
    app::sqlite::Database &db() { return *_db; }

    // Every row of a query, one "a|b|NULL" text per row ('text', integers bare).
    std::vector<std::string> dump(const QString &sql) { return dumpRows(*_db, sql); }

private:
    static QCoro::Task<std::shared_ptr<app::sqlite::Database>> provide(std::shared_ptr<app::sqlite::Database> db)
    {
        co_return db;
    }

    QTemporaryDir _folder;
    std::shared_ptr<app::sqlite::Database> _db;
};

} // namespace testsupport
