/*
 * Tests the move of the database file from the old documents folder into the container folder by
 * migrateOnItsThread. A ScopedLocator points both folders into a temporary directory. Cases cover
 * an old file replacing the container's file, a missing container folder, no old file, no
 * container, both folders in one place, a copy that fails, left-over log and rollback-journal
 * files, files that are not a device database, keeping the replaced database as .replaced, and an
 * old file that cannot be removed. After each move the tests list what is left in both folders and
 * open the result with Database::open to read its rows and user version.
 */
#include "DatabaseTestSupport.h"

#include "helpers/database.helper.h"

#include "support/Environment.h"
#include "support/WaitForTask.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using app::sqlite::Database;
using dbtest::dump;

namespace {

class DatabaseMoveTest : public ::testing::Test
{
protected:
    QString oldPath() const { return dir.filePath("documents/.database/database.db"); }
    QString newPath() const { return dir.filePath("container/.database/database.db"); }

    // Writes a version-4 database in the old documents place, with the five-column devices table
    // and one device.
    void writeOldDatabase()
    {
        QDir().mkpath(dir.filePath("documents/.database"));
        dbtest::writeFile(oldPath(),
                          {"CREATE TABLE devices(id INTEGER PRIMARY KEY, name TEXT, ipAddress TEXT, macAddress TEXT, "
                           "port INTEGER)",
                           "INSERT INTO devices VALUES (4, 'Old PC', '192.168.1.4', 'AA:BB:CC:DD:EE:04', 9)"},
                          4);
    }

    // Hidden entries are listed too, so side files such as -wal and any temporary copy show up in
    // the checks.
    std::vector<std::string> folderEntries(const QString &folder) const
    {
        std::vector<std::string> names;
        for (const QString &name :
             QDir(dir.filePath(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            names.push_back(name.toStdString());
        return names;
    }

    QTemporaryDir dir;
    // Declared after dir, so dir already exists when the locator's paths are taken, since members
    // are built in declaration order.
    dbtest::ScopedLocator locator{dir.filePath("container"), dir.filePath("documents")};
};

TEST_F(DatabaseMoveTest, OldFileReplacesTheContainerFileAndIsRemoved)
{
    writeOldDatabase();
    // A reader may already have left an empty file in the container.
    QDir().mkpath(dir.filePath("container/.database"));
    QFile empty(newPath());
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    // Blocks until the migration task finishes and rethrows anything it threw.
    testsupport::waitForTask(dbtest::migrateOnItsThread(platform::plugins::AppGroupDirectory::instance()));

    EXPECT_FALSE(QFileInfo::exists(oldPath()));
    EXPECT_TRUE(folderEntries("documents/.database").empty());
    // Only the database itself: no temporary copy left behind.
    EXPECT_EQ(folderEntries("container/.database"), std::vector<std::string>({"database.db"}));

    // Opening through app::database runs the app's upgrades: user version 13, and the moved row
    // gains two more columns that hold NULL.
    const auto thread = app::database(platform::plugins::AppGroupDirectory::instance());
    const dbtest::OpenedConnection opened = testsupport::waitForTask(dbtest::connectionOf(*thread));
    EXPECT_EQ(opened.path, newPath());
    EXPECT_EQ(opened.userVersion, 13);
    EXPECT_EQ(testsupport::waitForTask(thread->query([](Database &db) { return dump(db, "SELECT * FROM devices"); })),
              std::vector<std::string>({"4|'Old PC'|'192.168.1.4'|'AA:BB:CC:DD:EE:04'|9|NULL|NULL"}));
}

TEST_F(DatabaseMoveTest, MissingContainerFolderIsCreated)
{
    writeOldDatabase();

    // A plain open shows the moved file still at version 4. The move itself does not upgrade it.
    testsupport::waitForTask(dbtest::migrateOnItsThread(platform::plugins::AppGroupDirectory::instance()));

    EXPECT_FALSE(QFileInfo::exists(oldPath()));
    auto db = Database::open(newPath());
    EXPECT_EQ(db.userVersion(), 4);
    EXPECT_EQ(dump(db, "SELECT name FROM devices"), std::vector<std::string>({"'Old PC'"}));
}

TEST_F(DatabaseMoveTest, WithoutAnOldFileNothingHappens)
{
    QDir().mkpath(dir.filePath("container/.database"));
    dbtest::writeFile(newPath(), {"CREATE TABLE devices(id INTEGER PRIMARY KEY)"}, 13);

    // Without an old file, the documents folder is never created and the container file keeps its
    // version 13 and its table.
    testsupport::waitForTask(dbtest::migrateOnItsThread(platform::plugins::AppGroupDirectory::instance()));

    EXPECT_FALSE(QDir(dir.filePath("documents")).exists());
    auto db = Database::open(newPath());
    EXPECT_EQ(db.userVersion(), 13);
    EXPECT_EQ(dbtest::tablesOf(db), std::vector<std::string>({"'devices'"}));
}

TEST_F(DatabaseMoveTest, WithoutAContainerTheOldFileStays)
{
    writeOldDatabase();
    // No container for this scope, so nothing is moved and no container folder is made.
    dbtest::ScopedLocator noContainer(std::nullopt, dir.filePath("documents"));

    testsupport::waitForTask(dbtest::migrateOnItsThread(platform::plugins::AppGroupDirectory::instance()));

    EXPECT_TRUE(QFileInfo::exists(oldPath()));
    EXPECT_FALSE(QDir(dir.filePath("container")).exists());
}

TEST_F(DatabaseMoveTest, ContainerAndDocumentsInOnePlaceKeepTheFile)
{
    writeOldDatabase();
    // Both folders in the same place make old and new path the same file, which must keep its
    // data.
    dbtest::ScopedLocator samePlace(dir.filePath("documents"), dir.filePath("documents"));

    testsupport::waitForTask(dbtest::migrateOnItsThread(platform::plugins::AppGroupDirectory::instance()));

    auto db = Database::open(oldPath());
    EXPECT_EQ(dump(db, "SELECT name FROM devices"), std::vector<std::string>({"'Old PC'"}));
}

TEST_F(DatabaseMoveTest, FailedCopyLeavesBothFilesAsTheyWere)
{
    writeOldDatabase();
    // The target is a folder: the copy cannot be put in its place.
    QDir().mkpath(newPath() + "/blocked");

    EXPECT_THROW(testsupport::waitForTask(dbtest::migrateOnItsThread(platform::plugins::AppGroupDirectory::instance())),
                 app::DatabaseMoveError);

    EXPECT_TRUE(QFileInfo::exists(oldPath()));
    EXPECT_TRUE(QFileInfo(newPath()).isDir());
    // Only the blocking folder named database.db remains, with no temporary copy beside it.
    EXPECT_EQ(folderEntries("container/.database"), std::vector<std::string>({"database.db"}));
}

// Database files as a process that died mid-work left them: a live connection
// changes a scratch database, and the files are copied byte for byte while it
// is still open.
class LeftOverFiles
{
public:
    // The connection opens lazily on the first db() call and stays open for the object's life.
    // copyTo therefore captures the side files as a live connection leaves them.
    explicit LeftOverFiles(const QString &scratch)
        : _path(scratch + "/database.db")
    {
        QDir().mkpath(scratch);
    }

    Database &db()
    {
        if (!_db)
            _db = std::make_unique<Database>(Database::open(_path));
        return *_db;
    }

    // Copies the database and every side file it has right now into `folder`.
    void copyTo(const QString &folder) const
    {
        QDir().mkpath(folder);
        // "" is the main file. Each side file is copied only if it exists at that moment.
        for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
            const QString from = _path + suffix;
            if (QFileInfo::exists(from)) {
                ASSERT_TRUE(QFile::copy(from, folder + "/database.db" + suffix)) << from.toStdString();
            }
        }
    }

private:
    QString _path;
    std::unique_ptr<Database> _db;
};

const char oldDevicesTable[] =
    "CREATE TABLE devices(id INTEGER PRIMARY KEY, name TEXT, ipAddress TEXT, macAddress TEXT, port INTEGER)";

TEST_F(DatabaseMoveTest, RowsStillInTheWriteAheadLogAreMoved)
{
    LeftOverFiles files(dir.filePath("scratch"));
    // The write-ahead log with automatic checkpoints off keeps the inserts in the -wal file
    // instead of the main file.
    files.db().execute("PRAGMA journal_mode=WAL");
    files.db().execute("PRAGMA wal_autocheckpoint=0");
    files.db().execute(oldDevicesTable);
    files.db().execute("INSERT INTO devices VALUES (4, 'Old PC', '192.168.1.4', 'AA:BB:CC:DD:EE:04', 9)");
    files.db().execute("INSERT INTO devices VALUES (5, 'Laptop', '192.168.1.5', 'AA:BB:CC:DD:EE:05', 7)");
    files.db().setUserVersion(4);
    files.copyTo(dir.filePath("documents/.database"));
    // A non-empty log proves the rows to be moved exist only there.
    ASSERT_GT(QFileInfo(oldPath() + "-wal").size(), 0);

    testsupport::waitForTask(dbtest::migrateOnItsThread(platform::plugins::AppGroupDirectory::instance()));

    // The log was folded in: no side files are left anywhere, and both rows are in the single
    // container file at version 4.
    EXPECT_TRUE(folderEntries("documents/.database").empty());
    EXPECT_EQ(folderEntries("container/.database"), std::vector<std::string>({"database.db"}));
    auto db = Database::open(newPath());
    EXPECT_EQ(db.userVersion(), 4);
    EXPECT_EQ(dump(db, "SELECT id, name FROM devices ORDER BY id"),
              std::vector<std::string>({"4|'Old PC'", "5|'Laptop'"}));
}

TEST_F(DatabaseMoveTest, AnInterruptedTransactionIsRolledBack)
{
    LeftOverFiles files(dir.filePath("scratch"));
    files.db().execute("PRAGMA journal_mode=DELETE");
    files.db().execute(oldDevicesTable);
    files.db().execute("INSERT INTO devices VALUES (4, 'Old PC', '192.168.1.4', 'AA:BB:CC:DD:EE:04', 9)");
    files.db().setUserVersion(4);
    QFile committedFile(dir.filePath("scratch/database.db"));
    ASSERT_TRUE(committedFile.open(QIODevice::ReadOnly));
    // The committed bytes are kept to prove later that the open transaction changed the main file.
    const QByteArray committed = committedFile.readAll();
    committedFile.close();

    // A tiny page cache makes the open transaction write its pages into the
    // file before it commits; the journal keeps the pages as they were.
    files.db().execute("PRAGMA cache_size=1");
    files.db().execute("BEGIN");
    files.db().execute("UPDATE devices SET name = 'Uncommitted'");
    files.db().execute("CREATE TABLE filler(x BLOB)");
    // 64 blobs of 2000 bytes overflow the one-page cache, which forces changed pages out to the
    // file before any commit.
    for (int i = 0; i < 64; ++i)
        files.db().execute("INSERT INTO filler VALUES (zeroblob(2000))");
    files.copyTo(dir.filePath("documents/.database"));
    ASSERT_GT(QFileInfo(oldPath() + "-journal").size(), 0);
    QFile leftOver(oldPath());
    ASSERT_TRUE(leftOver.open(QIODevice::ReadOnly));
    // The main file differs from its committed form, so only rolling back from the journal can
    // restore it.
    ASSERT_NE(leftOver.readAll(), committed) << "the transaction wrote nothing into the file yet";
    leftOver.close();

    testsupport::waitForTask(dbtest::migrateOnItsThread(platform::plugins::AppGroupDirectory::instance()));

    EXPECT_TRUE(folderEntries("documents/.database").empty());
    EXPECT_EQ(folderEntries("container/.database"), std::vector<std::string>({"database.db"}));
    auto db = Database::open(newPath());
    // Rolled back: the device keeps its committed name and the filler table is gone.
    EXPECT_EQ(dump(db, "SELECT name FROM devices"), std::vector<std::string>({"'Old PC'"}));
    EXPECT_EQ(dbtest::tablesOf(db), std::vector<std::string>({"'devices'"}));
}

TEST_F(DatabaseMoveTest, OnlyADatabaseWithDevicesIsMoved)
{
    const QString containerRow = "1|'Current PC'";
    const struct
    {
        const char *what;
        // Each case writes something at the old path that is not a database with the old devices
        // table.
        std::function<void(const QString &path)> write;
    } cases[] = {
        {"an empty file",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         }},
        {"text",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("Name,IpAddress\r\nnot a database at all\r\n");
         }},
        {"a database without devices",
         [](const QString &path) { dbtest::writeFile(path, {"CREATE TABLE notes(text TEXT)"}, 4); }},
        {"a devices table missing old columns",
         [](const QString &path) { dbtest::writeFile(path, {"CREATE TABLE devices(id INTEGER PRIMARY KEY)"}, 4); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir scenario;
        dbtest::ScopedLocator here(scenario.filePath("container"), scenario.filePath("documents"));
        const QString oldFile = scenario.filePath("documents/.database/database.db");
        const QString current = scenario.filePath("container/.database/database.db");
        QDir().mkpath(scenario.filePath("documents/.database"));
        QDir().mkpath(scenario.filePath("container/.database"));
        c.write(oldFile);
        // The old bytes are read before the move to show later that they are untouched. If the
        // read fails, the marker bytes make the final comparison fail.
        const QByteArray oldBytes = [&] {
            QFile file(oldFile);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
        }();
        dbtest::writeFile(
            current,
            {"CREATE TABLE devices(id INTEGER PRIMARY KEY, name TEXT)", "INSERT INTO devices VALUES (1, 'Current PC')"},
            13);

        testsupport::waitForTask(dbtest::migrateOnItsThread(platform::plugins::AppGroupDirectory::instance()));

        auto db = Database::open(current);
        EXPECT_EQ(dump(db, "SELECT id, name FROM devices"), std::vector<std::string>({containerRow.toStdString()}));
        // No .replaced copy is made, since nothing was moved.
        EXPECT_FALSE(QFileInfo::exists(current + ".replaced"));
        // What is not ours to read is left where it was, untouched.
        QFile file(oldFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), oldBytes);
    }
}

TEST_F(DatabaseMoveTest, AReplacedDatabaseIsKeptOnceTheLatest)
{
    QDir().mkpath(dir.filePath("container/.database"));
    dbtest::writeFile(
        newPath(),
        {"CREATE TABLE devices(id INTEGER PRIMARY KEY, name TEXT)", "INSERT INTO devices VALUES (1, 'First')"}, 13);
    writeOldDatabase();

    testsupport::waitForTask(dbtest::migrateOnItsThread(platform::plugins::AppGroupDirectory::instance()));

    // The first move keeps the container's earlier database as database.db.replaced next to the
    // moved one.
    EXPECT_EQ(folderEntries("container/.database"), std::vector<std::string>({"database.db", "database.db.replaced"}));
    {
        auto kept = Database::open(newPath() + ".replaced");
        EXPECT_EQ(dump(kept, "SELECT name FROM devices"), std::vector<std::string>({"'First'"}));
        auto moved = Database::open(newPath());
        EXPECT_EQ(dump(moved, "SELECT name FROM devices"), std::vector<std::string>({"'Old PC'"}));
        // Renames the moved device so the copy kept by the next move can be told apart from the
        // first one.
        moved.execute("UPDATE devices SET name = 'Second'");
    }

    // Another old file later: the copy kept is the database it replaced, not the first one.
    writeOldDatabase();
    testsupport::waitForTask(dbtest::migrateOnItsThread(platform::plugins::AppGroupDirectory::instance()));

    EXPECT_EQ(folderEntries("container/.database"), std::vector<std::string>({"database.db", "database.db.replaced"}));
    auto kept = Database::open(newPath() + ".replaced");
    // .replaced now holds 'Second': the earlier kept copy was overwritten, so only one is ever
    // kept.
    EXPECT_EQ(dump(kept, "SELECT name FROM devices"), std::vector<std::string>({"'Second'"}));
}

// Makes a folder append-only for one scope: nothing in it can be deleted or
// renamed, not even by root. Not every file system or container allows it.
class AppendOnlyFolder
{
public:
    // _set is true only if opening the folder, reading its flags and writing them back with
    // FS_APPEND_FL all succeed. The comma operator adds the flag before the write.
    explicit AppendOnlyFolder(const QString &path)
        : _fd(::open(path.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        int flags = 0;
        _set = _fd >= 0 && ::ioctl(_fd, FS_IOC_GETFLAGS, &flags) == 0 &&
               (flags |= FS_APPEND_FL, ::ioctl(_fd, FS_IOC_SETFLAGS, &flags) == 0);
    }
    // Clears the flag only if this object set it, so a folder it failed to lock is left alone. The
    // descriptor is closed whenever it was opened.
    ~AppendOnlyFolder()
    {
        int flags = 0;
        if (_set && ::ioctl(_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_APPEND_FL;
            ::ioctl(_fd, FS_IOC_SETFLAGS, &flags);
        }
        if (_fd >= 0)
            ::close(_fd);
    }
    // Copying is deleted so the descriptor is closed and the flag cleared only once.
    AppendOnlyFolder(const AppendOnlyFolder &) = delete;
    AppendOnlyFolder &operator=(const AppendOnlyFolder &) = delete;

    bool isSet() const { return _set; }

private:
    int _fd;
    bool _set = false;
};

TEST_F(DatabaseMoveTest, OldFileThatCannotBeRemovedFailsTheMove)
{
    writeOldDatabase();
    AppendOnlyFolder locked(dir.filePath("documents/.database"));
    // Skips the test where the flag cannot be set instead of running without the lock.
    PELZU_REQUIRE_OR_SKIP(locked.isSet(), "needs an append-only folder: root (CAP_LINUX_IMMUTABLE) on a file system "
                                          "that has the flag");

    // Left in place, the old file would overwrite the live database at every start.
    EXPECT_THROW(testsupport::waitForTask(dbtest::migrateOnItsThread(platform::plugins::AppGroupDirectory::instance())),
                 app::DatabaseMoveError);

    // The copy succeeded but the removal failed: the old file stays and the container already
    // holds its data.
    EXPECT_TRUE(QFileInfo::exists(oldPath()));
    auto db = Database::open(newPath());
    EXPECT_EQ(dump(db, "SELECT name FROM devices"), std::vector<std::string>({"'Old PC'"}));
}

} // namespace
