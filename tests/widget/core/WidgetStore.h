/*
 * Keeps a throwaway container directory per test, points PELZU_APP_GROUP_DIR at it, and lets tests
 * insert and delete device rows in its database. The database is opened lazily, so a test that
 * writes nothing leaves the .database folder absent.
 */
#pragma once

#include "helpers/database.helper.h"
#include "helpers/sqlite.helper.h"
#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace widgettest {

// A temporary application-group container whose database App has created;
// the extension's readers find it through PELZU_APP_GROUP_DIR.
class WidgetStore
{
public:
    WidgetStore() { _env.set("PELZU_APP_GROUP_DIR", container().toUtf8()); }

    QString container() const { return _dir.filePath(QStringLiteral("container")); }
    QString databasePath() const { return container() + QStringLiteral("/.database/database.db"); }
    bool databaseFolderExists() const { return QDir(container() + QStringLiteral("/.database")).exists(); }

    // Opened on first use only; databaseFolderExists works as a probe because the store never
    // opens the database by itself.
    app::sqlite::Database &db()
    {
        if (!_db)
            _db = app::openDatabase(databasePath());
        return *_db;
    }

    void addDevice(qint64 id, const QString &name, const QString &ipAddress, const QString &mac, qint64 port,
                   const QString &pingAddress)
    {
        db().execute(
            "INSERT INTO devices(id, name, ipAddress, macAddress, port, pingAddress) VALUES (?, ?, ?, ?, ?, ?)",
            {id, name, ipAddress, mac, port, pingAddress});
    }

    void removeDevice(qint64 id) { db().execute("DELETE FROM devices WHERE id = ?", {id}); }

private:
    // Declared first, so it is destroyed last: the database handle held in _db is released before
    // the temporary directory is removed.
    QTemporaryDir _dir;
    testsupport::ScopedEnvironment _env;
    std::shared_ptr<app::sqlite::Database> _db;
};

} // namespace widgettest
