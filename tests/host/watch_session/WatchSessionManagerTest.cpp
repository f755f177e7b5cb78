/*
 * Tests host::WatchSessionManager, the phone end of the watch session, against a watch end running
 * as a separate WatchPeer process driven through its stdin and read from its stdout. Each test
 * writes a SQLite device database where the application-group locator points, starts a manager on
 * a PhoneSideSession in a temporary runtime folder, and usually connects the watch. The checks
 * cover replies to action messages, UDP packets caught on loopback addresses and application
 * contexts pushed to the watch. Maps cross between the processes as hex of StandardMessageCodec,
 * so value types compare exactly. Tests needing unanswering hosts or a controlled name server run
 * in an isolated child through WatchSessionManagerChild.
 */
#include "host/shared/WatchSessionManager.h"

#include "platform/engine/StandardMessageCodec.h"
#include "platform/icmp/PingEngine.h"
#include "platform/plugins/app_group_directory/AppGroupDirectory.h"
#include "platform/watchconnectivity/PairingRecord.h"
#include "platform/watchconnectivity/RuntimeDirectory.h"
#include "support/Environment.h"
#include "support/EventLoop.h"
#include "support/FakeNameServer.h"
#include "support/IsolatedChild.h"
#include "support/ProcessLines.h"
#include "support/TestNetwork.h"
#include "support/UdpCapture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using host::WatchSessionManager;
using platform::engine::EncodableList;
using platform::engine::EncodableMap;
using platform::engine::EncodableValue;
using platform::engine::StandardMessageCodec;
using platform::watchconnectivity::ActivationState;
using platform::watchconnectivity::PairingRecord;
using platform::watchconnectivity::PhoneSideSession;
using platform::watchconnectivity::RuntimeDirectory;
using testsupport::runFor;
using testsupport::runUntil;

namespace {

constexpr auto peerProgram = WATCH_SESSION_MANAGER_PEER_PATH;

// Loopback addresses of this test alone, so that captures on the agent's fixed port do
// not meet those of test programs running beside it.
const QString wakeHost = QStringLiteral("127.21.6.1");
const QString agentHost = QStringLiteral("127.21.6.2");
const QString awakeHost = QStringLiteral("127.21.6.3");
const QString resolvedHost = QStringLiteral("127.21.6.4");

// Time-outs small enough for tests, in the proportions of the real ones.
WatchSessionManager::Timeouts quickTimeouts()
{
    // The ping time-outs are plain numbers of seconds (the 1.0 against 1000 ms check further down
    // shows the unit) and the reply deadline a duration; 0.3 s pings end well before the 800 ms
    // deadline.
    WatchSessionManager::Timeouts timeouts;
    timeouts.statusPing = 0.3;
    timeouts.statusesPing = 0.3;
    timeouts.statusesReply = 800ms;
    return timeouts;
}

// Tries an unprivileged datagram ICMP socket first, then a raw one, closing whichever opens; tests
// that ping are skipped when neither is allowed.
bool canPing()
{
    for (int type : {SOCK_DGRAM, SOCK_RAW}) {
        const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

#define REQUIRE_PING() PELZU_REQUIRE_OR_SKIP(canPing(), "ICMP sockets not allowed (run through scripts/test)")

// Lets tests write maps as braced key/value lists, such as {{"action", "wake"}, {"deviceId", 3}}.
EncodableMap object(std::initializer_list<EncodableMap::Entry> entries)
{
    return EncodableMap(entries);
}

EncodableMap successReply(bool success)
{
    return object({{"success", success}});
}

// --- The device database, written as the application writes it. ---

struct Row
{
    // Ids are inserted explicitly, so tests choose the ids the watch later asks for; port 9 is
    // used unless a row sets another.
    qint64 id;
    QString name;
    QString ipAddress;
    QString macAddress;
    qint64 port = 9;
    std::optional<QString> pingAddress; // NULL when none
};

// Removes any old file and recreates both tables, so each call replaces the whole device list
// instead of adding to it. A failing ASSERT here only returns from this helper, not from the test
// that called it.
void writeDatabase(const QString &path, const QList<Row> &rows)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile::remove(path);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // Closes the handle on every return path, including the early returns of failing ASSERTs.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closer(db, &sqlite3_close);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE groups (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL);"
                           "CREATE TABLE devices (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL,"
                           " ipAddress TEXT NOT NULL, macAddress TEXT NOT NULL, port INTEGER NOT NULL,"
                           " pingAddress TEXT, groupId INTEGER REFERENCES groups(id) ON DELETE SET NULL);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    for (const Row &row : rows) {
        sqlite3_stmt *insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "INSERT INTO devices (id, name, ipAddress, macAddress, port, pingAddress)"
                                     " VALUES (?, ?, ?, ?, ?, ?);",
                                     -1, &insert, nullptr),
                  SQLITE_OK);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is required because utf8 is
        // destroyed when the lambda returns.
        const auto text = [insert](int column, const QString &value) {
            const QByteArray utf8 = value.toUtf8();
            sqlite3_bind_text(insert, column, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        };
        sqlite3_bind_int64(insert, 1, row.id);
        text(2, row.name);
        text(3, row.ipAddress);
        text(4, row.macAddress);
        sqlite3_bind_int64(insert, 5, row.port);
        // A missing ping address is stored as SQL NULL, not as empty text.
        if (row.pingAddress)
            text(6, *row.pingAddress);
        else
            sqlite3_bind_null(insert, 6);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
        // Each row gets its own prepared statement, finalized after its single step.
        sqlite3_finalize(insert);
    }
}

// The device reader finds the database through the application-group locator.
class FixedContainer final : public platform::plugins::AppGroupDirectory
{
public:
    explicit FixedContainer(QString container)
        : _container(std::move(container))
    {
    }
    // Only the group id the device reader asks for gets the container; any other id yields no
    // folder.
    std::optional<QString> containerDirectory(const QString &groupId) const override
    {
        if (groupId != QLatin1String("group.com.pelzu"))
            return std::nullopt;
        return _container;
    }
    std::optional<QString> documentsDirectory() const override { return std::nullopt; }

private:
    QString _container;
};

// --- The watch end in another process (WatchPeer.cpp). ---

QString hex(const EncodableMap &map)
{
    return QString::fromLatin1(StandardMessageCodec::encode(EncodableValue(map)).toHex());
}

// Returns nullopt for unreadable hex or a value that is not a map.
std::optional<EncodableMap> fromHex(const QString &text)
{
    const std::optional<EncodableValue> value = StandardMessageCodec::decode(QByteArray::fromHex(text.toLatin1()));
    if (!value || !value->isMap())
        return std::nullopt;
    return value->toMap();
}

class Watch
{
public:
    Watch()
    {
        // The peer's stderr goes straight to the test log; only stdout lines are collected into
        // _lines.
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        testsupport::collectLines(_process, _lines);
    }
    ~Watch() { stop(); }

    // Starts the watch end and waits until it has reached the phone.
    void connect(const QString &runtime)
    {
        // The second argument is the peer's reply timeout in milliseconds, 20 seconds here.
        _process.start(QString::fromUtf8(peerProgram), {runtime, QStringLiteral("20000")});
        ASSERT_TRUE(_process.waitForStarted()) << _process.errorString().toStdString();
        // Blocks on the event loop until the peer reports "reachable 1"; on failure the collected
        // lines are printed.
        ASSERT_TRUE(runUntil([&] { return _lines.contains(QStringLiteral("reachable 1")); })) << dump();
    }

    // Sends `message`; returns the tag that its answer will carry.
    QString send(const EncodableMap &message)
    {
        // Tags count up from 1 per Watch, so each reply or error line can be matched to exactly
        // one message.
        const QString tag = QString::number(++_lastTag);
        _process.write(QStringLiteral("send %1 %2\n").arg(tag, hex(message)).toUtf8());
        return tag;
    }

    // The reply to the message `tag`; none (and a failure) when an error came instead or nothing came.
    std::optional<EncodableMap> replyTo(const QString &tag, std::chrono::milliseconds bound = 10s)
    {
        // The trailing space keeps tag 1 from matching the lines of tags 10 or 11.
        const QString reply = QStringLiteral("reply %1 ").arg(tag);
        const QString error = QStringLiteral("error %1 ").arg(tag);
        QString found;
        // The first matching line wins, so a second answer to the same tag is not seen here;
        // answers() counts those.
        runUntil(
            [&] {
                for (const QString &line : std::as_const(_lines)) {
                    if (line.startsWith(reply) || line.startsWith(error)) {
                        found = line;
                        return true;
                    }
                }
                return false;
            },
            bound);
        // Both an error line and a timeout that left found empty fail the test and give nullopt.
        if (!found.startsWith(reply)) {
            ADD_FAILURE() << "no reply to " << tag.toStdString() << ": " << dump();
            return std::nullopt;
        }
        return fromHex(found.mid(reply.size()));
    }

    std::optional<EncodableMap> ask(const EncodableMap &message) { return replyTo(send(message)); }

    // Replies and errors that carry `tag`.
    qsizetype answers(const QString &tag) const
    {
        return std::count_if(_lines.begin(), _lines.end(), [&](const QString &line) {
            return line.startsWith(QStringLiteral("reply %1 ").arg(tag)) ||
                   line.startsWith(QStringLiteral("error %1 ").arg(tag));
        });
    }

    // Application contexts received, in order (the one found on activation first).
    QList<EncodableMap> contexts() const
    {
        QList<EncodableMap> found;
        for (const QString &line : _lines) {
            // 8 is the length of "context "; an unreadable payload is kept as an empty map so the
            // count and order of contexts stay right.
            if (line.startsWith(QStringLiteral("context ")))
                found << fromHex(line.mid(8)).value_or(EncodableMap{});
        }
        return found;
    }
    std::optional<EncodableMap> contextOnActivation() const
    {
        for (const QString &line : _lines) {
            // The line reads "activated <state> <hex>", so section 2 is the context the peer held
            // when its activation completed.
            if (line.startsWith(QStringLiteral("activated ")))
                return fromHex(line.section(QLatin1Char(' '), 2, 2));
        }
        return std::nullopt;
    }

    void stop()
    {
        if (_process.state() == QProcess::NotRunning)
            return;
        // Waits up to 5 seconds for that exit, then kills the peer.
        _process.closeWriteChannel(); // the peer quits at the end of its input
        if (!_process.waitForFinished(5000)) {
            _process.kill();
            _process.waitForFinished(5000);
        }
    }

    std::string dump() const { return _lines.join(QLatin1Char('\n')).toStdString(); }

private:
    QProcess _process;
    QStringList _lines;
    int _lastTag = 0;
};

// --- The phone end under test. ---

class WatchSessionManagerTest : public ::testing::Test
{
protected:
    // Swaps the global AppGroupDirectory for FixedContainer and keeps the previous one, which
    // TearDown restores.
    void SetUp() override
    {
        ASSERT_TRUE(_temporary.isValid());
        runtime = _temporary.path() + QStringLiteral("/pelzu");
        container = _temporary.path() + QStringLiteral("/group.com.pelzu");
        // The manager finds the database at .database/database.db inside the container the locator
        // returns.
        databasePath = container + QStringLiteral("/.database/database.db");
        _previousLocator = platform::plugins::AppGroupDirectory::instance();
        platform::plugins::AppGroupDirectory::setInstance(std::make_shared<FixedContainer>(container));
    }
    void TearDown() override
    {
        // The watch is stopped first, then the manager destroyed, then the previous locator
        // restored.
        watch.stop();
        manager.reset();
        platform::plugins::AppGroupDirectory::setInstance(_previousLocator);
    }
    std::shared_ptr<const platform::plugins::AppGroupDirectory> _previousLocator;

    // A manager on its own session, activated.
    void startManager(WatchSessionManager::Timeouts timeouts = quickTimeouts())
    {
        // Each manager gets a fresh PhoneSideSession in this test's runtime folder; activation
        // completes asynchronously, so the event loop runs until the state is Activated.
        manager = std::make_unique<WatchSessionManager>(
            std::make_unique<PhoneSideSession>(PhoneSideSession::Options{runtime}), timeouts);
        manager->activateSession();
        ASSERT_TRUE(runUntil([&] { return manager->session().activationState() == ActivationState::Activated; }));
    }

    // A manager with a watch connected to it.
    void startWithWatch(WatchSessionManager::Timeouts timeouts = quickTimeouts())
    {
        startManager(timeouts);
        watch.connect(runtime);
    }

    // As a watch does when it first starts.
    void pairWatch()
    {
        // Secures the runtime folder and writes the pairing record without connecting; both calls
        // return a value that tests false on success.
        ASSERT_FALSE(RuntimeDirectory::secure(runtime));
        ASSERT_FALSE(PairingRecord::ensure(runtime));
    }

    void corruptDatabase()
    {
        QFile file(databasePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Truncates the file and fills it with non-database bytes, so every later read of it
        // fails.
        file.write(QByteArray(4096, '\x5a'));
    }

    QTemporaryDir _temporary;
    QString runtime;
    QString container;
    QString databasePath;
    std::unique_ptr<WatchSessionManager> manager;
    Watch watch;
};

// officePc is woken at wakeHost but pinged at awakeHost; nas is commanded at agentHost and keeps
// its MAC in lower case with dashes.
const Row officePc{3, QStringLiteral("Office PC"), wakeHost, QStringLiteral("AA:BB:CC:DD:EE:FF"), 9, awakeHost};
const Row nas{7, QStringLiteral("NAS"), agentHost, QStringLiteral("aa-bb-cc-dd-ee-01"), 7, QStringLiteral("127.0.0.7")};

// Only id, name and MAC go to the watch; addresses, port and ping address do not.
EncodableMap deviceEntry(const Row &row)
{
    return object({{"id", row.id}, {"name", row.name}, {"macAddress", row.macAddress}});
}

EncodableMap devicesPayload(const QList<Row> &rows)
{
    EncodableList list;
    for (const Row &row : rows)
        list.push_back(deviceEntry(row));
    return object({{"devices", list}});
}

// Keys of the statuses map are device ids as text, such as "3".
EncodableMap statuses(std::initializer_list<EncodableMap::Entry> entries)
{
    return object({{"statuses", EncodableMap(entries)}});
}

} // namespace

TEST_F(WatchSessionManagerTest, DevicesAreListedInStorageOrder)
{
    // A row with a host name, a non-MAC text and no ping address is still listed, after the other
    // two.
    const Row oldRow{12, QStringLiteral("Den"), QStringLiteral("den.local"), QStringLiteral("not a mac"), 9, {}};
    writeDatabase(databasePath, {officePc, nas, oldRow});
    startWithWatch();

    // Exact types too: ids must travel as integers.
    const EncodableMap expected = devicesPayload({officePc, nas, oldRow});
    EXPECT_EQ(watch.ask(object({{"action", "devices"}})), expected);
    // The phone-side payload must encode to exactly what the watch received.
    const auto payload = manager->devicesPayload();
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->encode(), expected);
}

TEST_F(WatchSessionManagerTest, RequestsThatCannotBeServedAreAnsweredOnce)
{
    writeDatabase(databasePath, {officePc});
    startWithWatch();
    struct Case
    {
        const char *what;
        EncodableMap message;
        EncodableMap reply;
    };
    // Messages without a usable text action get an empty map; those with an action but a bad
    // device id, or an unknown or differently cased action, get success false. (1 << 32) + 3 is
    // 4294967299, whose low 32 bits are 3, so this id would match officePc if only 32 bits were
    // kept.
    const Case cases[] = {
        {"empty message", EncodableMap{}, EncodableMap{}},
        {"no action", object({{"deviceId", 3}}), EncodableMap{}},
        {"action not a text", object({{"action", 5}, {"deviceId", 3}}), EncodableMap{}},
        {"status without a device id", object({{"action", "status"}}), successReply(false)},
        {"wake of an unknown device", object({{"action", "wake"}, {"deviceId", 99}}), successReply(false)},
        {"device id as text", object({{"action", "wake"}, {"deviceId", "3"}}), successReply(false)},
        {"device id as a double", object({{"action", "shutdown"}, {"deviceId", 3.0}}), successReply(false)},
        {"device id beyond 32 bits", object({{"action", "status"}, {"deviceId", (qint64(1) << 32) + 3}}),
         successReply(false)},
        {"action in other case", object({{"action", "Shutdown"}, {"deviceId", 3}}), successReply(false)},
        {"unknown action", object({{"action", "hibernate"}, {"deviceId", 3}}), successReply(false)},
    };
    QStringList tags;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString tag = watch.send(c.message);
        tags << tag;
        EXPECT_EQ(watch.replyTo(tag), c.reply);
    }
    // Runs 200 ms more after the last reply, so a late second answer to any tag is counted.
    runFor(200ms);
    for (const QString &tag : tags)
        EXPECT_EQ(watch.answers(tag), 1) << "message " << tag.toStdString();
}

TEST_F(WatchSessionManagerTest, WakeSendsTheMagicPacketToTheStoredAddressAndPort)
{
    testsupport::UdpCapture capture;
    ASSERT_TRUE(capture.bind(QHostAddress(wakeHost)));
    const auto row = [&](qint64 id, const char *mac, qint64 port) {
        return Row{id, QStringLiteral("PC %1").arg(id), wakeHost, QString::fromLatin1(mac), port, wakeHost};
    };
    // Device 4 has a five-byte MAC, 5 a port above 65535, 6 a negative port; only device 3 is
    // valid.
    writeDatabase(databasePath, {row(3, "AA:BB:CC:DD:EE:FF", capture.port()), row(4, "AA:BB:CC:DD:EE", capture.port()),
                                 row(5, "AA:BB:CC:DD:EE:FF", 70000), row(6, "AA:BB:CC:DD:EE:FF", -1)});
    startWithWatch();

    EXPECT_EQ(watch.ask(object({{"action", "wake"}, {"deviceId", 3}})), successReply(true));
    const auto &datagrams = capture.collect();
    ASSERT_EQ(datagrams.size(), 1);
    // Six 0xff bytes, then the stored MAC sixteen times without its colons: 6 + 16 × 6 = 102
    // bytes.
    QByteArray expected(6, '\xff');
    for (int i = 0; i < 16; ++i)
        expected += QByteArray::fromHex("AABBCCDDEEFF");
    EXPECT_EQ(datagrams[0].data, expected);

    for (int id : {4, 5, 6}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(watch.ask(object({{"action", "wake"}, {"deviceId", id}})), successReply(false));
    }
    // The count stays at the single packet from device 3.
    EXPECT_EQ(capture.collect(300).size(), 1) << "nothing sent for an invalid MAC or port";
}

TEST_F(WatchSessionManagerTest, PowerCommandsGoToTheAgentPortWithTheStoredMacText)
{
    testsupport::UdpCapture agent;
    // The agent listens on the fixed power-command port at agentHost, the address stored for nas.
    ASSERT_TRUE(agent.bind(QHostAddress(agentHost), WatchSessionManager::powerCommandPort));
    writeDatabase(databasePath, {nas});
    startWithWatch();

    // Each action maps to a fixed command code from 0 to 3, in this order.
    const std::pair<const char *, int> commands[] = {{"shutdown", 0}, {"reboot", 1}, {"sleep", 2}, {"lock", 3}};
    for (const auto &[action, code] : commands) {
        SCOPED_TRACE(action);
        EXPECT_EQ(watch.ask(object({{"action", action}, {"deviceId", 7}})), successReply(true));
        const qsizetype before = agent.datagrams().size();
        const auto &datagrams = agent.collect();
        ASSERT_EQ(datagrams.size(), before + 1);
        const QByteArray &json = datagrams.last().data;
        // The JSON is compact and has exactly two keys; the MAC travels as stored, dashes and
        // lower case kept.
        EXPECT_FALSE(json.contains(' '));
        QJsonParseError error{};
        const QJsonObject command = QJsonDocument::fromJson(json, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
        EXPECT_EQ(command.size(), 2);
        EXPECT_EQ(command.value(QStringLiteral("MacAddress")).toString(), nas.macAddress);
        EXPECT_EQ(command.value(QStringLiteral("Command")).toInt(-1), code);
    }
}

TEST_F(WatchSessionManagerTest, StatusPingsThePingAddress)
{
    REQUIRE_PING();
    writeDatabase(databasePath, {officePc});
    startWithWatch();
    // awakeHost is a loopback address, which answers pings, so isAwake is true.
    EXPECT_EQ(watch.ask(object({{"action", "status"}, {"deviceId", 3}})), object({{"isAwake", true}}));
}

TEST_F(WatchSessionManagerTest, StatusesAreAnsweredOnceEveryPingHasEnded)
{
    REQUIRE_PING();
    writeDatabase(databasePath, {officePc, nas});
    // Far beyond the wait below: the reply must come from the pings ending.
    WatchSessionManager::Timeouts timeouts = quickTimeouts();
    // With the deadline at 60 s, a reply inside replyTo's 10 s bound can only come from both pings
    // ending.
    timeouts.statusesReply = 60s;
    startWithWatch(timeouts);

    const QString tag = watch.send(object({{"action", "statuses"}}));
    EXPECT_EQ(watch.replyTo(tag), statuses({{"3", true}, {"7", true}}));
    runFor(300ms);
    EXPECT_EQ(watch.answers(tag), 1);
}

TEST_F(WatchSessionManagerTest, StatusesWithoutDevicesAreAnsweredAtOnce)
{
    // With no devices there are no pings to wait for, so the empty statuses map comes long before
    // the 60 s deadline.
    writeDatabase(databasePath, {});
    WatchSessionManager::Timeouts timeouts = quickTimeouts();
    timeouts.statusesReply = 60s;
    startWithWatch(timeouts);
    EXPECT_EQ(watch.ask(object({{"action", "statuses"}})), statuses({}));
}

TEST_F(WatchSessionManagerTest, PushesOnlyToAPairedWatch)
{
    writeDatabase(databasePath, {officePc});
    startManager();
    // No watch has started yet, so there is no pairing and no context is set.
    manager->syncDevices();
    runFor(100ms);
    EXPECT_TRUE(manager->session().applicationContext().isEmpty()) << "no watch has ever started";

    watch.connect(runtime); // pairs
    manager->syncDevices();
    // Each syncDevices while paired pushes one context; the second reflects the rewritten
    // database.
    ASSERT_TRUE(runUntil([&] { return watch.contexts().size() == 1; })) << watch.dump();
    EXPECT_EQ(watch.contexts()[0], devicesPayload({officePc}));

    writeDatabase(databasePath, {officePc, nas});
    manager->syncDevices();
    ASSERT_TRUE(runUntil([&] { return watch.contexts().size() == 2; })) << watch.dump();
    EXPECT_EQ(watch.contexts()[1], devicesPayload({officePc, nas}));
}

TEST_F(WatchSessionManagerTest, ActivationPushesTheListToAPairedWatch)
{
    writeDatabase(databasePath, {officePc, nas});
    // The pairing record exists before the manager starts, so activation alone pushes the device
    // list.
    pairWatch();
    startManager();
    ASSERT_TRUE(runUntil([&] { return !manager->session().applicationContext().isEmpty(); }));
    EXPECT_EQ(manager->session().applicationContext(), devicesPayload({officePc, nas}));

    watch.connect(runtime);
    // A watch connecting later finds that context when its own activation completes.
    EXPECT_EQ(watch.contextOnActivation(), devicesPayload({officePc, nas}));
}

TEST_F(WatchSessionManagerTest, InactiveSessionPushesNothing)
{
    writeDatabase(databasePath, {officePc});
    pairWatch();
    // Paired, but the session was never activated.
    manager = std::make_unique<WatchSessionManager>(
        std::make_unique<PhoneSideSession>(PhoneSideSession::Options{runtime}), quickTimeouts());
    // The session is paired but was never activated, so syncDevices sets nothing.
    manager->syncDevices();
    runFor(100ms);
    EXPECT_TRUE(manager->session().applicationContext().isEmpty());
}

TEST_F(WatchSessionManagerTest, UnreadableDatabaseNeverEmptiesTheWatchList)
{
    writeDatabase(databasePath, {officePc});
    startWithWatch();
    manager->syncDevices();
    ASSERT_TRUE(runUntil([&] { return watch.contexts().size() == 1; })) << watch.dump();

    corruptDatabase();
    // With the database unreadable, devicesPayload() is nullopt and each action falls back: an
    // empty map for devices, an empty statuses map, and success false for wake.
    EXPECT_EQ(manager->devicesPayload(), std::nullopt);
    EXPECT_EQ(watch.ask(object({{"action", "devices"}})), EncodableMap{}) << "an empty map, which the watch ignores";
    EXPECT_EQ(watch.ask(object({{"action", "statuses"}})), statuses({}));
    EXPECT_EQ(watch.ask(object({{"action", "wake"}, {"deviceId", 3}})), successReply(false));

    manager->syncDevices();
    runFor(300ms);
    // The earlier list stays both on the watch and in the session's context; an unreadable
    // database never pushes a shorter list.
    EXPECT_EQ(watch.contexts().size(), 1) << "no context pushed";
    EXPECT_EQ(manager->session().applicationContext(), devicesPayload({officePc}));
}

// --- Silent hosts and slow names need a network of their own: run in an isolated child. ---

TEST(WatchSessionManagerNetwork, SilentHostsSlowNamesAndResolvedAddresses)
{
    // Skips unless an isolated network can be set up; runs every WatchSessionManagerChild test in
    // a child process with a local name server and passes only if the child passes.
    PELZU_REQUIRE_ISOLATED_NETWORK();
    const auto run = testsupport::runInIsolatedChildWithLocalNameServer(QStringLiteral("WatchSessionManagerChild.*"));
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
}

class WatchSessionManagerChild : public WatchSessionManagerTest
{
protected:
    void SetUp() override
    {
        WatchSessionManagerTest::SetUp();
        QString error;
        // The tests below expect hosts at this network's addresses to give no ping reply.
        network = testsupport::TestNetwork::create(106, false, &error);
        ASSERT_TRUE(network) << error.toStdString();
        // Host names added with addAddress are answered from this listener.
        ASSERT_TRUE(nameServer.listen(QHostAddress(QStringLiteral("127.0.0.53"))));
    }

    QString silentHost() const { return network->address(77).toString(); }

    std::unique_ptr<testsupport::TestNetwork> network;
    testsupport::FakeNameServer nameServer;
};

TEST_F(WatchSessionManagerChild, StatusesMarkSilentDevicesNotAwake)
{
    writeDatabase(databasePath,
                  {officePc, Row{7, QStringLiteral("Silent"), silentHost(), nas.macAddress, 9, silentHost()}});
    WatchSessionManager::Timeouts timeouts = quickTimeouts();
    timeouts.statusesReply = 60s;
    startWithWatch(timeouts);

    const QString tag = watch.send(object({{"action", "statuses"}}));
    EXPECT_EQ(watch.replyTo(tag), statuses({{"3", true}, {"7", false}}));
    EXPECT_EQ(watch.ask(object({{"action", "status"}, {"deviceId", 7}})), object({{"isAwake", false}}));
    EXPECT_EQ(watch.answers(tag), 1);
}

TEST_F(WatchSessionManagerChild, StatusesAreAnsweredAtTheDeadlineAndLateResultsDropped)
{
    // The slow device's name takes longer to resolve than the whole reply may take.
    const QString slowName = QStringLiteral("slow.pelzu.test");
    // The slow name resolves after 1500 ms, beyond the 800 ms reply deadline of quickTimeouts.
    nameServer.addAddress(slowName, QHostAddress(awakeHost), 1500ms);
    writeDatabase(databasePath,
                  {officePc, Row{7, QStringLiteral("Silent"), silentHost(), nas.macAddress, 9, silentHost()},
                   Row{12, QStringLiteral("Slow"), wakeHost, nas.macAddress, 9, slowName}});
    const WatchSessionManager::Timeouts timeouts = quickTimeouts();
    startWithWatch(timeouts);

    QElapsedTimer clock;
    clock.start();
    const QString tag = watch.send(object({{"action", "statuses"}}));
    EXPECT_EQ(watch.replyTo(tag), statuses({{"3", true}, {"7", false}})) << "the slow device is missing";
    // The 50 ms allowance absorbs timer jitter; a reply before about 750 ms would mean the
    // deadline was not waited for.
    EXPECT_GE(clock.elapsed(), qint64(timeouts.statusesReply.count()) - 50) << "sent at the deadline, not before";

    // Its ping ends (the name resolves, the host answers), and nothing more is sent.
    ASSERT_TRUE(runUntil([&] { return nameServer.queryCount(slowName) > 0; }));
    // Gives the slow ping time to finish after the reply, so a second answer would be seen.
    runFor(2000ms);
    EXPECT_EQ(watch.answers(tag), 1) << watch.dump();
}

// The deadline counts from the request's receipt, not from the end of the device
// read: a read held up by another writer's lock does not push the reply back.
TEST_F(WatchSessionManagerChild, StatusesDeadlineCountsFromTheRequest)
{
    writeDatabase(databasePath, {Row{7, QStringLiteral("Silent"), silentHost(), nas.macAddress, 9, silentHost()}});
    WatchSessionManager::Timeouts timeouts = quickTimeouts();
    // The silent device's ping outlasts the deadline.
    timeouts.statusesPing = 5.0;
    startWithWatch(timeouts);

    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(databasePath).constData(), &db), SQLITE_OK);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closer(db, &sqlite3_close);
    // The exclusive transaction blocks the manager's device read until the timer commits 700 ms
    // later.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    constexpr auto lockHeld = 700ms;
    const QObject lockOwner; // the commit never runs once the connection is closed
    QTimer::singleShot(lockHeld, &lockOwner, [db] { sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr); });

    QElapsedTimer clock;
    clock.start();
    const QString tag = watch.send(object({{"action", "statuses"}}));
    EXPECT_EQ(watch.replyTo(tag), statuses({})) << "the silent device's ping was still going";
    const qint64 repliedAfter = clock.elapsed();
    EXPECT_GE(repliedAfter, qint64(timeouts.statusesReply.count()) - 50) << "sent at the deadline, not before";
    // Deadline 800 ms plus half the 700 ms lock gives a 1150 ms bound; a deadline counted from the
    // end of the read would land near 1500 ms.
    EXPECT_LT(repliedAfter, qint64((timeouts.statusesReply + lockHeld / 2).count()))
        << "the time the read waited for the lock counts against the deadline";
    runFor(300ms);
    EXPECT_EQ(watch.answers(tag), 1) << watch.dump();
    // The silent device's 5 s ping must have been ended when the reply went out.
    EXPECT_EQ(platform::icmp::PingEngine::shared().requestsInFlight(), 0u)
        << "the reply ends the pings it no longer waits for";
}

// More devices than any cap on pings in flight would let through in time: every
// device is pinged at once, the replies carry them all, and the pings of all
// requests share one ICMP socket.
TEST_F(WatchSessionManagerChild, StatusesPingEveryDeviceAtOnceOverOneSocket)
{
    // 70 devices times 3 requests give 210 pings at once.
    constexpr int deviceCount = 70;
    constexpr int requests = 3;
    QList<Row> rows;
    for (int i = 0; i < deviceCount; ++i) {
        const QString address = network->address(100 + i).toString();
        rows << Row{100 + i, QStringLiteral("Silent %1").arg(i), silentHost(), nas.macAddress, 9, address};
    }
    writeDatabase(databasePath, rows);
    WatchSessionManager::Timeouts timeouts = quickTimeouts();
    // A ping that waited for another to end would end after the deadline.
    timeouts.statusesPing = 1.0;
    timeouts.statusesReply = 1600ms;
    startWithWatch(timeouts);

    // Counts this process's open descriptors whose link target is a socket.
    const auto openSockets = [] {
        int sockets = 0;
        for (const QFileInfo &fd :
             QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::NoDotAndDotDot))
            sockets += fd.symLinkTarget().contains(QLatin1String("socket:")) ? 1 : 0;
        return sockets;
    };
    const int before = openSockets();
    QElapsedTimer clock;
    clock.start();
    QStringList tags;
    for (int i = 0; i < requests; ++i)
        tags << watch.send(object({{"action", "statuses"}}));
    int most = before;
    QList<qint64> answeredAt(requests, -1);
    // On each poll, records the peak socket count and the first time each request got an answer.
    ASSERT_TRUE(runUntil([&] {
        most = std::max(most, openSockets());
        bool all = true;
        for (int i = 0; i < requests; ++i) {
            if (answeredAt[i] < 0 && watch.answers(tags[i]) > 0)
                answeredAt[i] = clock.elapsed();
            all = all && answeredAt[i] >= 0;
        }
        return all;
    })) << watch.dump();
    // At most one more socket was open at any polled moment than before the requests.
    EXPECT_LE(most - before, 1) << "one ICMP socket for every ping of every request";
    for (int i = 0; i < requests; ++i) {
        SCOPED_TRACE(i);
        const std::optional<EncodableMap> reply = watch.replyTo(tags[i]);
        ASSERT_TRUE(reply);
        const EncodableMap &found = reply->value(u"statuses").toMap();
        // All 70 devices are present and not awake in each reply; an answer at 1000 ms or later
        // means the map filled when the pings timed out.
        EXPECT_EQ(std::size_t(found.size()), std::size_t(deviceCount)) << "every device, none left for later";
        for (const auto &[id, awake] : found)
            EXPECT_EQ(awake, EncodableValue(false)) << id.toString().toStdString();
        // Not before the pings' time-out: the map was full, not the deadline passed.
        EXPECT_GE(answeredAt[i], 1000);
    }
    // Runs 300 ms more so that any second answer to a request is counted.
    runFor(300ms);
    for (const QString &tag : tags)
        EXPECT_EQ(watch.answers(tag), 1);
}

TEST_F(WatchSessionManagerChild, WakeAndCommandsResolveHostNames)
{
    testsupport::UdpCapture capture;
    ASSERT_TRUE(capture.bind(QHostAddress(resolvedHost)));
    testsupport::UdpCapture agent;
    ASSERT_TRUE(agent.bind(QHostAddress(resolvedHost), WatchSessionManager::powerCommandPort));
    // Only nas.pelzu.test is known to the name server; gone.pelzu.test does not resolve.
    nameServer.addAddress(QStringLiteral("nas.pelzu.test"), QHostAddress(resolvedHost));
    writeDatabase(databasePath, {Row{3, QStringLiteral("NAS"), QStringLiteral("nas.pelzu.test"), officePc.macAddress,
                                     capture.port(), resolvedHost},
                                 Row{4, QStringLiteral("Gone"), QStringLiteral("gone.pelzu.test"), officePc.macAddress,
                                     capture.port(), resolvedHost}});
    startWithWatch();

    EXPECT_EQ(watch.ask(object({{"action", "wake"}, {"deviceId", 3}})), successReply(true));
    EXPECT_EQ(capture.collect().size(), 1);
    EXPECT_EQ(watch.ask(object({{"action", "lock"}, {"deviceId", 3}})), successReply(true));
    EXPECT_EQ(agent.collect().size(), 1);

    // A name that does not resolve: false, and nothing leaves.
    EXPECT_EQ(watch.ask(object({{"action", "wake"}, {"deviceId", 4}})), successReply(false));
    EXPECT_EQ(watch.ask(object({{"action", "lock"}, {"deviceId", 4}})), successReply(false));
    // Both counts stay at the single packet sent for device 3.
    EXPECT_EQ(capture.collect(300).size(), 1);
    EXPECT_EQ(agent.collect(300).size(), 1);
}
