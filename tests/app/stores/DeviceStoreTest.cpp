/*
 * Tests the device store and the sending of device commands. The store tests build a TestStores,
 * make DeviceService calls awaited with waitForTask, and compare two views. stores.dump lists raw
 * rows with text quoted and NULL spelt out, while read formats the Device objects the service
 * returns. Rows written straight into the file, through stores.db() or a setup lambda, cover data
 * the service itself would not write. The command tests use no database and check the JSON payload
 * and the datagram that carries it.
 */
#include "services/device.service.h"
#include "services/network.service.h"
#include "support/TestStores.h"
#include "support/UdpCapture.h"
#include "support/WaitForTask.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using app::Device;
using app::DevicePtr;
using app::DeviceService;
using app::MacAddress;
using testsupport::TestStores;
using testsupport::waitForTask;

// Unless told otherwise, a device gets MAC AA:BB:CC:DD:EE:FF and port 9. With no id the store
// picks one, and with no group id the device is ungrouped.
DevicePtr makeDevice(const QString &name, const QString &wake, const QString &ping, std::optional<qint64> id = {},
                     std::optional<qint64> groupId = {}, const QString &mac = QStringLiteral("AA:BB:CC:DD:EE:FF"),
                     int port = 9)
{
    return std::make_shared<Device>(name, wake, MacAddress(mac), port, QHostAddress(ping), id, groupId);
}

// id|name|wake|mac|port|ping|group of what the store read back.
std::vector<std::string> read(DeviceService &service)
{
    std::vector<std::string> rows;
    for (const DevicePtr &device : waitForTask(service.devices())) {
        // QString::arg fills the lowest-numbered markers first: the four-text call fills %1 to %4,
        // the port fills %5 and the last call fills %6 and %7.
        rows.push_back(QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                           .arg(device->id() ? QString::number(*device->id()) : QStringLiteral("none"), device->name(),
                                device->ipAddressText(), device->macAddress().id)
                           .arg(device->port())
                           .arg(device->pingAddress().toString(),
                                device->groupId() ? QString::number(*device->groupId()) : QStringLiteral("none"))
                           .toStdString());
    }
    return rows;
}

const QString allColumns = QStringLiteral("SELECT * FROM devices ORDER BY id");

TEST(DeviceStoreTest, StoresTextVerbatimAndReadsInRowIdOrder)
{
    TestStores stores;
    DeviceService &service = *stores.devices;
    // Texts with quotes, semicolons and SQL keywords must be stored as plain values. The first
    // device asks for id 10, the second has none and gets 11, one above the largest id so far, and
    // the third asks for 5.
    waitForTask(service.addDevice(*makeDevice(QStringLiteral("Robert'); DROP TABLE devices;--"),
                                              QStringLiteral("mypc.local"), QStringLiteral("192.168.1.20"), 10)));
    waitForTask(
        service.addDevice(*makeDevice(QStringLiteral("say \"hi\"; ok"), QStringLiteral("192.168.1.255"),
                                      QStringLiteral("192.168.1.21"), {}, 4, QStringLiteral("aa-bb-cc-dd-ee-ff"), 7)));
    waitForTask(service.addDevice(
        *makeDevice(QStringLiteral("First"), QStringLiteral("fe80::1"), QStringLiteral("fe80::1"), 5)));

    EXPECT_EQ(stores.dump(allColumns),
              (std::vector<std::string>{
                  "5|'First'|'fe80::1'|'AA:BB:CC:DD:EE:FF'|9|'fe80::1'|NULL",
                  "10|'Robert'); DROP TABLE devices;--'|'mypc.local'|'AA:BB:CC:DD:EE:FF'|9|'192.168.1.20'|NULL",
                  "11|'say \"hi\"; ok'|'192.168.1.255'|'aa-bb-cc-dd-ee-ff'|7|'192.168.1.21'|4",
              }));
    // Row-id order, not the order of adding.
    EXPECT_EQ(read(*stores.devices),
              (std::vector<std::string>{
                  "5|First|fe80::1|AA:BB:CC:DD:EE:FF|9|fe80::1|none",
                  "10|Robert'); DROP TABLE devices;--|mypc.local|AA:BB:CC:DD:EE:FF|9|192.168.1.20|none",
                  "11|say \"hi\"; ok|192.168.1.255|aa-bb-cc-dd-ee-ff|7|192.168.1.21|4",
              }));
}

TEST(DeviceStoreTest, EmptyTableGivesEmptyList)
{
    TestStores stores;
    EXPECT_TRUE(waitForTask(stores.devices->devices()).isEmpty());
}

TEST(DeviceStoreTest, AddingAStoredIdReplacesThatRow)
{
    TestStores stores;
    DeviceService &service = *stores.devices;
    waitForTask(service.addDevice(
        *makeDevice(QStringLiteral("Old"), QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.1"), 3, 1)));
    waitForTask(service.addDevice(
        *makeDevice(QStringLiteral("Other"), QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.2"), 4)));
    // Id 3 is added a second time and the whole row is replaced, so its group 1 is gone and the
    // table still has two rows.
    waitForTask(service.addDevice(
        *makeDevice(QStringLiteral("New"), QStringLiteral("10.0.0.9"), QStringLiteral("10.0.0.8"), 3)));

    EXPECT_EQ(stores.dump(allColumns), (std::vector<std::string>{
                                           "3|'New'|'10.0.0.9'|'AA:BB:CC:DD:EE:FF'|9|'10.0.0.8'|NULL",
                                           "4|'Other'|'10.0.0.2'|'AA:BB:CC:DD:EE:FF'|9|'10.0.0.2'|NULL",
                                       }));
}

// A widget, a control or a link naming a deleted device must not reach the device added after it.
TEST(DeviceStoreTest, AnIdOfADeletedDeviceIsNeverGivenToANewOne)
{
    // Each case prepares the file before the stores open it: either nothing at all, or tables at
    // user version 13 whose devices id is a plain INTEGER PRIMARY KEY. With that alone, SQLite
    // hands out one above the largest id still present, which after deleting 2 would be 2 again.
    // The expected 3 needs ids to stay unused after deletion in both files.
    const struct
    {
        const char *file;
        std::function<void(const QString &)> write;
    } files[] = {
        {"a new file", [](const QString &) {}},
        {"a file of an older build",
         [](const QString &path) {
             auto db = app::sqlite::Database::open(path);
             db.execute(QStringLiteral("CREATE TABLE devices(id INTEGER PRIMARY KEY, name TEXT, ipAddress TEXT, "
                                       "macAddress TEXT, port INTEGER, pingAddress TEXT, groupId INTEGER)"));
             db.execute(QStringLiteral("CREATE TABLE userData(id INTEGER PRIMARY KEY, onboardingComplete INTEGER, "
                                       "wakeUpCalls INTEGER, privacyPolicyStatus INTEGER)"));
             db.execute(
                 QStringLiteral("CREATE TABLE groups(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL)"));
             db.setUserVersion(13);
         }},
    };
    for (const auto &file : files) {
        SCOPED_TRACE(file.file);
        TestStores stores(file.write);
        DeviceService &service = *stores.devices;
        for (const char *name : {"A", "B"})
            waitForTask(service.addDevice(
                *makeDevice(QString::fromLatin1(name), QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.1"))));
        ASSERT_EQ(stores.dump(QStringLiteral("SELECT id, name FROM devices")),
                  (std::vector<std::string>{"1|'A'", "2|'B'"}));

        // B, with id 2, is deleted, then C is added without an id.
        waitForTask(service.deleteDevice(
            *makeDevice(QStringLiteral("B"), QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.1"), 2)));
        waitForTask(service.addDevice(
            *makeDevice(QStringLiteral("C"), QStringLiteral("10.0.0.3"), QStringLiteral("10.0.0.3"))));
        EXPECT_EQ(stores.dump(QStringLiteral("SELECT id, name FROM devices")),
                  (std::vector<std::string>{"1|'A'", "3|'C'"}));
    }
}

TEST(DeviceStoreTest, UpdateAndDeleteTouchOnlyTheRowWithTheDevicesId)
{
    TestStores stores;
    DeviceService &service = *stores.devices;
    for (qint64 id : {1, 2})
        waitForTask(service.addDevice(*makeDevice(QStringLiteral("PC %1").arg(id), QStringLiteral("10.0.0.%1").arg(id),
                                                  QStringLiteral("10.0.0.%1").arg(id), id)));
    const auto before = stores.dump(allColumns);

    // No id, or an id that is not stored: nothing changes.
    waitForTask(
        service.updateDevice(*makeDevice(QStringLiteral("X"), QStringLiteral("1.1.1.1"), QStringLiteral("1.1.1.1"))));
    waitForTask(service.updateDevice(
        *makeDevice(QStringLiteral("X"), QStringLiteral("1.1.1.1"), QStringLiteral("1.1.1.1"), 99)));
    waitForTask(
        service.deleteDevice(*makeDevice(QStringLiteral("X"), QStringLiteral("1.1.1.1"), QStringLiteral("1.1.1.1"))));
    waitForTask(service.deleteDevice(
        *makeDevice(QStringLiteral("X"), QStringLiteral("1.1.1.1"), QStringLiteral("1.1.1.1"), 99)));
    EXPECT_EQ(stores.dump(allColumns), before);

    // The update rewrites every column of row 2 from the device, group 6 and port 4000 included.
    // The delete removes row 1 even though the name and addresses passed do not match it, so both
    // calls go by id only.
    waitForTask(
        service.updateDevice(*makeDevice(QStringLiteral("Renamed 'x'"), QStringLiteral("nas.local"),
                                         QStringLiteral("10.0.0.7"), 2, 6, QStringLiteral("11-22-33-44-55-66"), 4000)));
    waitForTask(service.deleteDevice(
        *makeDevice(QStringLiteral("ignored"), QStringLiteral("1.1.1.1"), QStringLiteral("1.1.1.1"), 1)));
    EXPECT_EQ(stores.dump(allColumns),
              (std::vector<std::string>{"2|'Renamed 'x''|'nas.local'|'11-22-33-44-55-66'|4000|'10.0.0.7'|6"}));
}

// A file from before the ping address existed, upgraded as at start-up, plus rows
// the current schema allows but no Device can hold.
TEST(DeviceStoreTest, RowsThatAreNoDeviceAreSkippedAndKept)
{
    // The schema is at user version 4 and has no ping or group column. The seven-value inserts
    // below succeed only because the columns exist once the stores have opened the file.
    TestStores stores([](const QString &path) {
        auto db = app::sqlite::Database::open(path);
        db.execute(QStringLiteral("CREATE TABLE devices(id INTEGER PRIMARY KEY, name TEXT, ipAddress TEXT, "
                                  "macAddress TEXT, port INTEGER)"));
        db.execute(QStringLiteral("INSERT INTO devices VALUES (1, 'Old', '192.168.1.20', 'AA:BB:CC:DD:EE:01', 9)"));
        db.execute(QStringLiteral("INSERT INTO devices VALUES (2, 'Named', 'mypc.local', 'AA:BB:CC:DD:EE:02', 9)"));
        db.execute(QStringLiteral("INSERT INTO devices VALUES (3, 'Later', '10.0.0.3', 'AA:BB:CC:DD:EE:03', 7)"));
        db.setUserVersion(4);
    });
    // Rows 4 to 7 each lack or spoil one field: no name, no port, a ping that is not an address,
    // no MAC. Row 8 shows that a host name is fine as wake text when the ping is an address.
    stores.db().execute(
        QStringLiteral("INSERT INTO devices VALUES (4, NULL, '10.0.0.4', 'AA:BB:CC:DD:EE:04', 9, '10.0.0.4', NULL), "
                       "(5, 'No port', '10.0.0.5', 'AA:BB:CC:DD:EE:05', NULL, '10.0.0.5', NULL), "
                       "(6, 'Bad ping', '10.0.0.6', 'AA:BB:CC:DD:EE:06', 9, 'router', NULL), "
                       "(7, 'No MAC', '10.0.0.7', NULL, 9, '10.0.0.7', NULL), "
                       "(8, 'Fine', 'server', 'AA:BB:CC:DD:EE:08', 9, '10.0.0.8', 2), "
                       // A literal followed by more text, stored bytes instead of text, and a literal
                       // padded past the longest address text.
                       "(9, 'NUL in ping', '10.0.0.9', 'AA:BB:CC:DD:EE:09', 9, '10.0.0.9' || char(0) || '7', NULL), "
                       "(10, 'Blob ping', '10.0.0.10', 'AA:BB:CC:DD:EE:0A', 9, CAST('10.0.0.10' AS BLOB), NULL), "
                       "(11, 'Long ping', '10.0.0.11', 'AA:BB:CC:DD:EE:0B', 9, '10.0.0.11' || printf('%60s', ''), "
                       "NULL), "
                       "(12, 'Six', 'fe80::c', 'AA:BB:CC:DD:EE:0C', 9, NULL, NULL)"));

    // Only rows 1, 3, 8 and 12 become devices. Rows 1 and 3 from the old schema come back with
    // their wake address as ping, and row 12's NULL ping does too, while row 2, whose wake text is
    // a host name, is left out. The count of 12 rows shows that skipped rows stay in the table.
    EXPECT_EQ(read(*stores.devices), (std::vector<std::string>{
                                         "1|Old|192.168.1.20|AA:BB:CC:DD:EE:01|9|192.168.1.20|none",
                                         "3|Later|10.0.0.3|AA:BB:CC:DD:EE:03|7|10.0.0.3|none",
                                         "8|Fine|server|AA:BB:CC:DD:EE:08|9|10.0.0.8|2",
                                         "12|Six|fe80::c|AA:BB:CC:DD:EE:0C|9|fe80::c|none",
                                     }));
    EXPECT_EQ(stores.dump(QStringLiteral("SELECT id FROM devices")).size(), 12u);
}

// Saved before the form checked the whole text: such a row still loads, with
// its text unchanged, though the form would no longer accept it.
TEST(DeviceStoreTest, RowWithAMacTheFormNowRefusesStillLoads)
{
    TestStores stores;
    stores.db().execute(
        QStringLiteral("INSERT INTO devices VALUES (1, 'Old rules', '10.0.0.1', '0A:0B:0C:0D:0E:0F1', 9, '10.0.0.1', "
                       "NULL)"));
    // The MAC text comes back as stored and only bytes() throws, so the text is parsed only when
    // the bytes are needed.
    const auto devices = waitForTask(stores.devices->devices());
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0]->macAddress().id, QStringLiteral("0A:0B:0C:0D:0E:0F1"));
    EXPECT_THROW((void)devices[0]->macAddress().bytes(), app::MacAddressError);
}

TEST(DeviceStoreTest, OperationsFailWithoutADatabase)
{
    // With a null database and network service, listing devices must fail with a database error
    // rather than return an empty list.
    DeviceService withoutDatabase(nullptr, nullptr);
    EXPECT_THROW(waitForTask(withoutDatabase.devices()), app::sqlite::Error);
}

TEST(DeviceCommandTest, PayloadKeepsKeyOrderAndTheMacTextAsStored)
{
    EXPECT_EQ(
        DeviceService::deviceCommandPayload(MacAddress(QStringLiteral("aa-bb-cc-dd-ee-ff")), app::DeviceCommand::SLEEP),
        QByteArray(R"({"MacAddress":"aa-bb-cc-dd-ee-ff","Command":2})"));
    // 46 bytes: 15 for the brace, the MacAddress key, its colon and the opening quote, 17 for the
    // MAC, and 14 for the closing quote, the comma, the Command key with its colon, a one-digit
    // command and the closing brace.
    EXPECT_EQ(
        DeviceService::deviceCommandPayload(MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), app::DeviceCommand::REBOOT)
            .size(),
        46);
    // A quote and a backslash in the MAC text come out escaped, so the payload stays valid JSON.
    EXPECT_EQ(DeviceService::deviceCommandPayload(MacAddress(QStringLiteral("a\"b\\c")), app::DeviceCommand::LOCK),
              QByteArray(R"({"MacAddress":"a\"b\\c","Command":3})"));
}

TEST(DeviceCommandTest, SendsTheDatagramToTheResolvedAddress)
{
    // A loopback address of its own, so other tests' agents do not interfere.
    const QString agent = QStringLiteral("127.0.13.5");
    testsupport::UdpCapture capture;
    ASSERT_TRUE(capture.bind(QHostAddress(agent), 20388));

    // Sending a command needs no database. The capture listens on port 20388 of the wake address,
    // while the device's port is 9, so the datagram is expected at 20388.
    DeviceService service(nullptr, std::make_shared<app::NetworkService>(nullptr));
    waitForTask(service.sendDeviceCommand(*makeDevice(QStringLiteral("PC"), agent, QStringLiteral("127.0.0.1"), 1),
                                          app::DeviceCommand::SHUTDOWN));
    const auto &datagrams = capture.collect();
    ASSERT_EQ(datagrams.size(), 1);
    EXPECT_EQ(datagrams.first().data, QByteArray(R"({"MacAddress":"AA:BB:CC:DD:EE:FF","Command":0})"));
}

TEST(DeviceCommandTest, UnresolvableWakeAddressFailsTheCommand)
{
    DeviceService service(nullptr, std::make_shared<app::NetworkService>(nullptr));
    // The bare name nas is expected not to resolve, and the awaited command then throws
    // AddressResolutionError.
    EXPECT_THROW(waitForTask(service.sendDeviceCommand(
                     *makeDevice(QStringLiteral("PC"), QStringLiteral("nas"), QStringLiteral("127.0.0.1")),
                     app::DeviceCommand::LOCK)),
                 app::AddressResolutionError);
}

} // namespace
