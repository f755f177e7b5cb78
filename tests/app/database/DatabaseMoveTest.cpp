#include "DatabaseTestSupport.h"

#include "helpers/database.helper.h"

#include "support/WaitForTask.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

    void writeOldDatabase()
    {
        QDir().mkpath(dir.filePath("documents/.database"));
        dbtest::writeFile(oldPath(),
                          {"CREATE TABLE devices(id INTEGER PRIMARY KEY, name TEXT, ipAddress TEXT, macAddress TEXT, "
                           "port INTEGER)",
                           "INSERT INTO devices VALUES (4, 'Old PC', '192.168.1.4', 'AA:BB:CC:DD:EE:04', 9)"},
                          4);
    }

    std::vector<std::string> folderEntries(const QString &folder) const
    {
        std::vector<std::string> names;
        for (const QString &name :
             QDir(dir.filePath(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            names.push_back(name.toStdString());
        return names;
    }

    QTemporaryDir dir;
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

    testsupport::waitForTask(app::migrateDatabase());

    EXPECT_FALSE(QFileInfo::exists(oldPath()));
    EXPECT_TRUE(folderEntries("documents/.database").empty());
    // Only the database itself: no temporary copy left behind.
    EXPECT_EQ(folderEntries("container/.database"), std::vector<std::string>({"database.db"}));

    auto db = testsupport::waitForTask(app::database());
    EXPECT_EQ(db->path(), newPath());
    EXPECT_EQ(db->userVersion(), 13);
    EXPECT_EQ(dump(*db, "SELECT * FROM devices"),
              std::vector<std::string>({"4|'Old PC'|'192.168.1.4'|'AA:BB:CC:DD:EE:04'|9|NULL|NULL"}));
}

TEST_F(DatabaseMoveTest, MissingContainerFolderIsCreated)
{
    writeOldDatabase();

    testsupport::waitForTask(app::migrateDatabase());

    EXPECT_FALSE(QFileInfo::exists(oldPath()));
    auto db = Database::open(newPath());
    EXPECT_EQ(db.userVersion(), 4);
    EXPECT_EQ(dump(db, "SELECT name FROM devices"), std::vector<std::string>({"'Old PC'"}));
}

TEST_F(DatabaseMoveTest, WithoutAnOldFileNothingHappens)
{
    QDir().mkpath(dir.filePath("container/.database"));
    dbtest::writeFile(newPath(), {"CREATE TABLE devices(id INTEGER PRIMARY KEY)"}, 13);

    testsupport::waitForTask(app::migrateDatabase());

    EXPECT_FALSE(QDir(dir.filePath("documents")).exists());
    auto db = Database::open(newPath());
    EXPECT_EQ(db.userVersion(), 13);
    EXPECT_EQ(dbtest::tablesOf(db), std::vector<std::string>({"'devices'"}));
}

TEST_F(DatabaseMoveTest, WithoutAContainerTheOldFileStays)
{
    writeOldDatabase();
    dbtest::ScopedLocator noContainer(std::nullopt, dir.filePath("documents"));

    testsupport::waitForTask(app::migrateDatabase());

    EXPECT_TRUE(QFileInfo::exists(oldPath()));
    EXPECT_FALSE(QDir(dir.filePath("container")).exists());
}

TEST_F(DatabaseMoveTest, ContainerAndDocumentsInOnePlaceKeepTheFile)
{
    writeOldDatabase();
    dbtest::ScopedLocator samePlace(dir.filePath("documents"), dir.filePath("documents"));

    testsupport::waitForTask(app::migrateDatabase());

    auto db = Database::open(oldPath());
    EXPECT_EQ(dump(db, "SELECT name FROM devices"), std::vector<std::string>({"'Old PC'"}));
}

TEST_F(DatabaseMoveTest, FailedCopyLeavesBothFilesAsTheyWere)
{
    writeOldDatabase();
    // The target is a folder: the copy cannot be put in its place.
    QDir().mkpath(newPath() + "/blocked");

    EXPECT_THROW(testsupport::waitForTask(app::migrateDatabase()), app::DatabaseMoveError);

    EXPECT_TRUE(QFileInfo::exists(oldPath()));
    EXPECT_TRUE(QFileInfo(newPath()).isDir());
    EXPECT_EQ(folderEntries("container/.database"), std::vector<std::string>({"database.db"}));
}

// Makes a folder append-only for one scope: nothing in it can be deleted or
// renamed, not even by root. Not every file system or container allows it.
class AppendOnlyFolder
{
public:
    explicit AppendOnlyFolder(const QString &path)
        : _fd(::open(path.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        int flags = 0;
        _set = _fd >= 0 && ::ioctl(_fd, FS_IOC_GETFLAGS, &flags) == 0 &&
               (flags |= FS_APPEND_FL, ::ioctl(_fd, FS_IOC_SETFLAGS, &flags) == 0);
    }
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
    if (!locked.isSet())
        GTEST_SKIP() << "this file system does not allow append-only folders here";

    // Left in place, the old file would overwrite the live database at every start.
    EXPECT_THROW(testsupport::waitForTask(app::migrateDatabase()), app::DatabaseMoveError);

    EXPECT_TRUE(QFileInfo::exists(oldPath()));
    auto db = Database::open(newPath());
    EXPECT_EQ(dump(db, "SELECT name FROM devices"), std::vector<std::string>({"'Old PC'"}));
}

} // namespace
