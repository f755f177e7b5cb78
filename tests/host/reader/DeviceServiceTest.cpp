/*
 * Tests DeviceService against database files written the way App writes them. It checks listing in
 * id order, single lookups, ids past 32 bits, older schemas both before and after App upgrades
 * them, and null columns. It also checks that missing, locked, broken or unusable files, and a
 * missing container, give errors. Each test gets a fresh temporary folder, pointed to through
 * PELZU_APP_GROUP_DIR, with the database at container/.database/database.db. Rows are written with
 * App's own helpers, so the reader is checked against real files. The fixture puts back the static
 * busy timeout that some tests change.
 */
#include "host/shared/DeviceService.h"
#include "host/shared/DBHelper.h"

#include "helpers/database.helper.h"
#include "helpers/sqlite.helper.h"
#include "platform/plugins/app_group_directory/AppGroupDirectory.h"

#include "support/ScopedEnvironment.h"
#include "support/WaitForTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <thread>

using app::sqlite::Value;
using host::DBHelper;
using host::Device;
using host::DeviceService;
using host::DeviceStoreError;
using namespace std::chrono_literals;

namespace host {
// Readable failures.
void PrintTo(const Device &d, std::ostream *out)
{
    *out << "{" << d.id << ", " << d.name.toStdString() << ", " << d._ipAddress.toStdString() << ", "
         << d.macAddress.id.toStdString() << ", " << d.port << ", " << d.pingAddress.toStdString() << "}";
}
} // namespace host

namespace {

// Builds an expected Device field by field. The wake address goes into _ipAddress unchanged.
Device device(qint64 id, const QString &name, const QString &ipAddress, const QString &mac, qint64 port,
              const QString &pingAddress)
{
    Device d;
    d.id = id;
    d.name = name;
    d._ipAddress = ipAddress;
    d.macAddress = host::MacAddress(mac);
    d.port = port;
    d.pingAddress = pingAddress;
    return d;
}

// Wraps text as a row value. The rows below use {} for a column left NULL.
Value t(const char *text)
{
    return QString::fromUtf8(text);
}

// On failure it adds the store's reason to the output and returns an empty list, so the
// comparisons that follow fail readably instead of reading an error as a value.
QList<Device> devicesOrFail(const host::DeviceStoreResult<QList<Device>> &result)
{
    EXPECT_TRUE(result.hasValue()) << (result.hasValue() ? "" : result.error().reason.toStdString());
    return result.hasValue() ? result.value() : QList<Device>();
}

class DeviceServiceTest : public ::testing::Test
{
protected:
    // The container folder does not exist yet, so tests also see what the reader does when it must
    // create it.
    DeviceServiceTest() { env.set("PELZU_APP_GROUP_DIR", dir.filePath("container").toUtf8()); }
    // The busy timeout is static and outlives the test, so it is put back for the next one.
    ~DeviceServiceTest() override { DBHelper::setBusyTimeout(DBHelper::defaultBusyTimeout); }

    QString databasePath() const { return dir.filePath("container/.database/database.db"); }

    // A file as App writes it.
    std::shared_ptr<app::sqlite::Database> appDatabase() { return app::openDatabase(databasePath()); }

    // Values go in table column order, seven per row. groupId is written, but nothing read back
    // compares it.
    static void insert(app::sqlite::Database &db, const QList<Value> &row)
    {
        db.execute("INSERT INTO devices(id, name, ipAddress, macAddress, port, pingAddress, groupId) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?)",
                   row);
    }

    QTemporaryDir dir;
    testsupport::ScopedEnvironment env;
};

TEST_F(DeviceServiceTest, ReadsAnAppWrittenFileInStorageOrder)
{
    auto db = appDatabase();
    insert(*db,
           {qint64(12), t("Büro ☃"), t("10.0.0.255"), t("AA:BB:CC:DD:EE:12"), qint64(9), t("10.0.0.12"), qint64(1)});
    insert(*db,
           {qint64(3), t("Office PC"), t("192.168.1.20"), t("AA:BB:CC:DD:EE:03"), qint64(7), t("192.168.1.21"), {}});
    insert(*db, {qint64(7), t("NAS"), t("nas.example.com"), t("aa-bb-cc-dd-ee-07"), qint64(65535), {}, qint64(2)});

    // The rows were inserted as 12, 3, 7 but come back sorted by id. NAS has a NULL pingAddress
    // and reads back its ipAddress in its place.
    const QList<Device> expected = {
        device(3, "Office PC", "192.168.1.20", "AA:BB:CC:DD:EE:03", 7, "192.168.1.21"),
        device(7, "NAS", "nas.example.com", "aa-bb-cc-dd-ee-07", 65535, "nas.example.com"),
        device(12, "Büro ☃", "10.0.0.255", "AA:BB:CC:DD:EE:12", 9, "10.0.0.12"),
    };
    EXPECT_EQ(devicesOrFail(DeviceService::getDevices()), expected);

    // A lookup that finds nothing still succeeds: hasValue is true and holds nullopt. Only
    // failures to read are errors.
    const auto found = DeviceService::getDevice(7);
    ASSERT_TRUE(found.hasValue());
    EXPECT_EQ(found.value(), std::optional<Device>(expected[1]));
    const auto missing = DeviceService::getDevice(99);
    ASSERT_TRUE(missing.hasValue());
    EXPECT_EQ(missing.value(), std::nullopt);
}

TEST_F(DeviceServiceTest, BothSidesFindTheSameContainer)
{
    // Without the setting both sides fall back to the XDG data folder.
    env.unset("PELZU_APP_GROUP_DIR").set("XDG_DATA_HOME", dir.filePath("xdg").toUtf8());
    // The file where App's database thread would open it.
    auto db = app::openDatabase(platform::channels::DeviceDatabaseFile::path(
        testsupport::waitForTask(app::getDbPath(platform::plugins::AppGroupDirectory::instance()))));
    // Checks that both sides use the same path before writing. The reader below must then find the
    // row there.
    EXPECT_EQ(db->path(), dir.filePath("xdg/group.com.pelzu/.database/database.db"));
    insert(*db, {qint64(1), t("PC"), t("10.0.0.1"), t("AA:BB:CC:DD:EE:01"), qint64(9), t("10.0.0.1"), {}});

    const auto devices = devicesOrFail(DeviceService::getDevices());
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0].name, "PC");
}

TEST_F(DeviceServiceTest, IdsBeyond32BitsAreNeitherCutNorConfused)
{
    // 2^32 + 7 = 4294967303. Cut to 32 bits it would become 7 and clash with the first row's id.
    const qint64 big = (qint64(1) << 32) + 7;
    auto db = appDatabase();
    insert(*db, {qint64(7), t("Seven"), t("10.0.0.7"), t("AA:BB:CC:DD:EE:07"), qint64(9), t("10.0.0.7"), {}});
    insert(*db, {big, t("Big"), t("10.0.0.8"), t("AA:BB:CC:DD:EE:08"), qint64(1) << 33, t("10.0.0.8"), {}});

    const auto devices = devicesOrFail(DeviceService::getDevices());
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[1].id, big);
    EXPECT_EQ(devices[1].port, qint64(1) << 33); // out of any port range; senders refuse it

    EXPECT_EQ(DeviceService::getDevice(7).value()->name, "Seven");
    EXPECT_EQ(DeviceService::getDevice(big).value()->name, "Big");
    // Cut to 32 bits, 2^31 turns negative and 2^32 + 8 becomes 8. -7 and the smallest qint64 check
    // negative ids. None of them may match a row.
    for (qint64 absent : {qint64(1) << 31, (qint64(1) << 32) + 8, qint64(-7), std::numeric_limits<qint64>::min()}) {
        const auto result = DeviceService::getDevice(absent);
        ASSERT_TRUE(result.hasValue()) << absent;
        EXPECT_EQ(result.value(), std::nullopt) << absent;
    }
}

TEST_F(DeviceServiceTest, ReadsOlderFilesBeforeAndAfterAppUpgradesThem)
{
    // Builds a user-version-4 file by hand, which has no pingAddress or groupId column.
    QDir().mkpath(dir.filePath("container/.database"));
    {
        auto old = app::sqlite::Database::open(databasePath());
        old.execute("CREATE TABLE devices(id INTEGER PRIMARY KEY, name TEXT, ipAddress TEXT, macAddress TEXT, "
                    "port INTEGER)");
        old.execute("INSERT INTO devices VALUES (3, 'Old PC', '192.168.1.20', 'AA:BB:CC:DD:EE:03', 9)");
        old.setUserVersion(4);
    }
    // With no pingAddress column, the ping address falls back to the ipAddress.
    const QList<Device> expected = {device(3, "Old PC", "192.168.1.20", "AA:BB:CC:DD:EE:03", 9, "192.168.1.20")};
    // The widget may run before App has upgraded the file: the ping-address column is not there yet.
    EXPECT_EQ(devicesOrFail(DeviceService::getDevices()), expected);

    // Opening the file through App upgrades it to version 13. Reads must give the same device
    // afterwards.
    auto db = appDatabase();
    ASSERT_EQ(db->userVersion(), 13);
    EXPECT_EQ(devicesOrFail(DeviceService::getDevices()), expected);
    EXPECT_EQ(DeviceService::getDevice(3).value(), std::optional<Device>(expected[0]));
}

TEST_F(DeviceServiceTest, NullColumnsReadAsEmptyAndDoNotStopTheList)
{
    auto db = appDatabase();
    // Every column but the id is NULL.
    insert(*db, {qint64(1), {}, {}, {}, {}, {}, {}});
    insert(*db, {qint64(2), t("PC"), t("10.0.0.2"), t("AA:BB:CC:DD:EE:02"), qint64(9), t("10.0.0.2"), {}});

    // NULL text reads as empty and a NULL port as 0, and the row after it is still listed.
    const QList<Device> expected = {device(1, "", "", "", 0, ""),
                                    device(2, "PC", "10.0.0.2", "AA:BB:CC:DD:EE:02", 9, "10.0.0.2")};
    EXPECT_EQ(devicesOrFail(DeviceService::getDevices()), expected);
}

TEST_F(DeviceServiceTest, MissingFileGivesNoDevicesAndLeavesAnEmptyFile)
{
    ASSERT_FALSE(QDir(dir.filePath("container")).exists());

    // Reading where nothing exists creates the folders and an empty file. The size check below
    // shows no schema was written.
    EXPECT_TRUE(devicesOrFail(DeviceService::getDevices()).isEmpty());
    EXPECT_TRUE(QFileInfo(databasePath()).isFile());
    EXPECT_EQ(QFileInfo(databasePath()).size(), 0);

    const auto one = DeviceService::getDevice(1);
    ASSERT_TRUE(one.hasValue());
    EXPECT_EQ(one.value(), std::nullopt);

    // App then treats the empty file as new.
    EXPECT_EQ(appDatabase()->userVersion(), 13);
}

TEST_F(DeviceServiceTest, LockedFileIsAnErrorNotAnEmptyList)
{
    auto writer = appDatabase();
    // App keeps the file in the write-ahead log, where no writer holds readers up; a file
    // still in the rollback journal (an App that could not switch it) can.
    writer->query("PRAGMA journal_mode = DELETE");
    insert(*writer, {qint64(1), t("PC"), t("10.0.0.1"), t("AA:BB:CC:DD:EE:01"), qint64(9), t("10.0.0.1"), {}});
    // Under a rollback journal, an exclusive transaction keeps every reader out until it ends.
    writer->execute("BEGIN EXCLUSIVE");

    // 50 ms keeps the test short. The reader gives up after it instead of waiting.
    DBHelper::setBusyTimeout(50ms);
    const auto devices = DeviceService::getDevices();
    ASSERT_FALSE(devices.hasValue());
    EXPECT_EQ(devices.error().kind, DeviceStoreError::Kind::Read);
    // Masks to the low byte, the primary result code, because extended codes carry more bits above
    // it.
    EXPECT_EQ(devices.error().sqliteCode & 0xff, 5 /* SQLITE_BUSY */);
    const auto one = DeviceService::getDevice(1);
    ASSERT_FALSE(one.hasValue());
    EXPECT_EQ(one.error().sqliteCode & 0xff, 5 /* SQLITE_BUSY */);

    // Releases the lock before the writer is closed at the end of scope.
    writer->execute("ROLLBACK");
}

TEST_F(DeviceServiceTest, ReaderWaitsForAWriterToFinish)
{
    auto writer = appDatabase();
    writer->query("PRAGMA journal_mode = DELETE"); // as above
    writer->execute("BEGIN EXCLUSIVE");
    insert(*writer, {qint64(1), t("PC"), t("10.0.0.1"), t("AA:BB:CC:DD:EE:01"), qint64(9), t("10.0.0.1"), {}});

    // The 10 s timeout is far longer than the 200 ms until commit. The reader must wait, and it
    // then sees the committed row.
    DBHelper::setBusyTimeout(10s);
    std::thread commit([&] {
        std::this_thread::sleep_for(200ms);
        writer->execute("COMMIT");
    });
    // Runs on this thread while the other thread commits. join ends that thread before the writer
    // it uses goes out of scope.
    const auto devices = DeviceService::getDevices();
    commit.join();
    ASSERT_EQ(devicesOrFail(devices).size(), 1);
}

TEST_F(DeviceServiceTest, FileThatIsNoDatabaseIsAnError)
{
    QDir().mkpath(dir.filePath("container/.database"));
    QFile junk(databasePath());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes that are no database, so opening or reading fails.
    junk.write(QByteArray(4096, 'x'));
    junk.close();

    const auto devices = DeviceService::getDevices();
    ASSERT_FALSE(devices.hasValue());
    EXPECT_EQ(devices.error().kind, DeviceStoreError::Kind::Read);
    EXPECT_FALSE(DeviceService::getDevice(1).hasValue());
}

TEST_F(DeviceServiceTest, FoldersThatCannotBeUsedAreErrors)
{
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        DeviceStoreError::Kind kind;
    };
    const Case cases[] = {
        {"container is a file",
         [&] {
             // A file takes the place of the container folder, so creating the folders below it
             // fails.
             QFile file(dir.filePath("container"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         DeviceStoreError::Kind::CreateDirectory},
        {"database is a folder", [&] { QDir().mkpath(databasePath()); }, DeviceStoreError::Kind::Open},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left behind, whether a folder or a file.
        QDir(dir.filePath("container")).removeRecursively();
        QFile::remove(dir.filePath("container"));
        c.arrange();
        const auto devices = DeviceService::getDevices();
        ASSERT_FALSE(devices.hasValue());
        EXPECT_EQ(devices.error().kind, c.kind);
        EXPECT_FALSE(DeviceService::getDevice(1).hasValue());
    }
}

class NoContainer : public platform::plugins::AppGroupDirectory
{
public:
    // Reports no container, so the reader has nowhere to look.
    std::optional<QString> containerDirectory(const QString &) const override { return std::nullopt; }
    std::optional<QString> documentsDirectory() const override { return std::nullopt; }
};

TEST_F(DeviceServiceTest, NoContainerIsAnError)
{
    const auto previous = platform::plugins::AppGroupDirectory::instance();
    platform::plugins::AppGroupDirectory::setInstance(std::make_shared<NoContainer>());
    const auto devices = DeviceService::getDevices();
    // Restored before the asserts, so a failing assert cannot leave the fake in place for later
    // tests.
    platform::plugins::AppGroupDirectory::setInstance(previous);
    ASSERT_FALSE(devices.hasValue());
    EXPECT_EQ(devices.error().kind, DeviceStoreError::Kind::NoContainer);
}

} // namespace
