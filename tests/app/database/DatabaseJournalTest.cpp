// The file is shared with readers in other processes: App's writes must not wait for them.
#include "DatabaseTestSupport.h"

#include "helpers/database.helper.h"
#include "platform/channels/DeviceDatabaseFile.h"

#include "support/WaitForTask.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

using app::sqlite::Database;
using dbtest::dump;

namespace {

std::string journalMode(Database &db)
{
    return dump(db, QStringLiteral("PRAGMA journal_mode")).at(0);
}

const QString insertDevice =
    QStringLiteral("INSERT INTO devices(name, ipAddress, macAddress, port, pingAddress) VALUES (?, ?, ?, ?, ?)");

QList<app::sqlite::Value> deviceRow(const QString &name)
{
    return {name, QStringLiteral("10.0.0.2"), QStringLiteral("AA:BB:CC:DD:EE:FF"), qint64(9),
            QStringLiteral("10.0.0.2")};
}

class DatabaseJournalTest : public ::testing::Test
{
protected:
    QString path() const { return dir.filePath(QStringLiteral("container/.database/database.db")); }

    QTemporaryDir dir;
};

TEST_F(DatabaseJournalTest, NewAndUpgradedFilesUseTheWriteAheadLog)
{
    EXPECT_EQ(journalMode(*app::openDatabase(path())), "'wal'");

    const QString old = dir.filePath(QStringLiteral("old.db"));
    dbtest::writeFile(old,
                      {"CREATE TABLE devices(id INTEGER PRIMARY KEY, name TEXT, ipAddress TEXT, macAddress TEXT, "
                       "port INTEGER)"},
                      4);
    {
        Database plain = Database::open(old);
        ASSERT_EQ(journalMode(plain), "'delete'");
    }
    app::openDatabase(old);
    // Stored in the file: a reader's own connection finds it too.
    Database reader = Database::open(old);
    EXPECT_EQ(journalMode(reader), "'wal'");
}

// App's commits on the log are not flushed to the disk one by one (SQLite's
// NORMAL level: 1), while other connections keep SQLite's default (FULL: 2); what
// App committed is there for the next connection all the same.
TEST_F(DatabaseJournalTest, AppsCommitsDoNotWaitForTheDisk)
{
    const auto app = app::openDatabase(path());
    EXPECT_EQ(dump(*app, QStringLiteral("PRAGMA synchronous")).at(0), "1");
    app->execute(insertDevice, deviceRow(QStringLiteral("Desk")));

    Database other = Database::open(path());
    EXPECT_EQ(dump(other, QStringLiteral("PRAGMA synchronous")).at(0), "2");
    EXPECT_EQ(dump(other, QStringLiteral("SELECT name FROM devices")), std::vector<std::string>{"'Desk'"});
}

TEST_F(DatabaseJournalTest, AReadInProgressDoesNotHoldUpAppsWrite)
{
    const auto app = app::openDatabase(path());
    // No waiting at all: a write that would have to wait for the reader fails at once.
    app->setBusyTimeout(std::chrono::milliseconds(0));
    app->execute(insertDevice, deviceRow(QStringLiteral("first")));

    Database reader = Database::open(path());
    reader.execute(QStringLiteral("BEGIN"));
    ASSERT_EQ(dump(reader, QStringLiteral("SELECT name FROM devices")), std::vector<std::string>({"'first'"}));

    EXPECT_NO_THROW(app->execute(insertDevice, deviceRow(QStringLiteral("second"))));
    // The reader goes on with the snapshot it started with, and sees the write afterwards.
    EXPECT_EQ(dump(reader, QStringLiteral("SELECT name FROM devices")), std::vector<std::string>({"'first'"}));
    reader.execute(QStringLiteral("COMMIT"));
    EXPECT_EQ(dump(reader, QStringLiteral("SELECT name FROM devices")),
              std::vector<std::string>({"'first'", "'second'"}));
}

// What the write-ahead log prevents: with the rollback journal the same write has to wait.
TEST_F(DatabaseJournalTest, WithTheRollbackJournalTheSameWriteWouldWait)
{
    const auto app = app::openDatabase(path());
    app->query(QStringLiteral("PRAGMA journal_mode = DELETE"));
    app->setBusyTimeout(std::chrono::milliseconds(0));

    Database reader = Database::open(path());
    reader.execute(QStringLiteral("BEGIN"));
    dump(reader, QStringLiteral("SELECT name FROM devices"));

    try {
        app->execute(insertDevice, deviceRow(QStringLiteral("blocked")));
        ADD_FAILURE() << "the write did not wait for the reader";
    } catch (const app::sqlite::Error &error) {
        EXPECT_EQ(error.primaryCode(), SQLITE_BUSY);
    }
    reader.execute(QStringLiteral("COMMIT"));
}

// Replacing the container's file with an older database must not bring back the log of the
// file it replaces: SQLite would apply that log to the new file.
TEST_F(DatabaseJournalTest, MovingAnOldFileInDropsTheReplacedFilesLog)
{
    dbtest::ScopedLocator locator{dir.filePath(QStringLiteral("container")), dir.filePath(QStringLiteral("documents"))};
    QDir().mkpath(dir.filePath(QStringLiteral("documents/.database")));
    const QString old = dir.filePath(QStringLiteral("documents/.database/database.db"));
    dbtest::writeFile(old,
                      {"CREATE TABLE devices(id INTEGER PRIMARY KEY, name TEXT, ipAddress TEXT, macAddress TEXT, "
                       "port INTEGER)",
                       "INSERT INTO devices VALUES (4, 'Old PC', '192.168.1.4', 'AA:BB:CC:DD:EE:04', 9)"},
                      4);

    // The container's file, with changes still in its log, as a crash leaves it.
    const QString log = path() + QStringLiteral("-wal");
    const QString kept = dir.filePath(QStringLiteral("kept-wal"));
    {
        const auto current = app::openDatabase(path());
        current->query(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        for (int i = 0; i < 50; ++i)
            current->execute(insertDevice, deviceRow(QStringLiteral("logged %1").arg(i)));
        ASSERT_TRUE(QFile::copy(log, kept));
    }
    ASSERT_TRUE(QFile::copy(kept, log));

    testsupport::waitForTask(dbtest::migrateOnItsThread(platform::plugins::AppGroupDirectory::instance()));

    EXPECT_FALSE(QFileInfo::exists(log));
    Database db = Database::open(path());
    EXPECT_EQ(dump(db, QStringLiteral("PRAGMA integrity_check")), std::vector<std::string>({"'ok'"}));
    EXPECT_EQ(dump(db, QStringLiteral("SELECT id, name FROM devices")), std::vector<std::string>({"4|'Old PC'"}));
}

// The host's reader reads the devices by position: App's created and upgraded tables must
// keep the shared column order.
TEST_F(DatabaseJournalTest, DeviceColumnsFollowTheSharedOrder)
{
    const QString old = dir.filePath(QStringLiteral("v4.db"));
    dbtest::writeFile(old,
                      {"CREATE TABLE devices(id INTEGER PRIMARY KEY, name TEXT, ipAddress TEXT, macAddress TEXT, "
                       "port INTEGER)"},
                      4);
    std::vector<std::string> expected;
    for (const QString &name : platform::channels::DeviceDatabaseFile::deviceColumns())
        expected.push_back("'" + name.toStdString() + "'");
    for (const QString &file : {path(), old}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(dump(*app::openDatabase(file), QStringLiteral("SELECT name FROM pragma_table_info('devices')")),
                  expected);
    }
}

} // namespace
