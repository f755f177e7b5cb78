/*
 * Checks PhoneConnection, the watch's view of the phone's device list, awake states and device
 * actions. It runs against a ScriptedPhone in this process through a real WatchSideSession sharing
 * a temporary runtime directory, or with a null session where only payload parsing and the
 * UserDefaults cache matter. Each test gets its own defaults file. startPhone installs a phone
 * that answers every action, and startWatch builds the session and connection, waits out the
 * start-up requests and drains posted events. Tests that reply by hand clear `answer`, so every
 * message stays held until replyNext or removal.
 */
#include "watch/PhoneConnection.h"

#include "../ScriptedPhone.h"

#include "platform/engine/StandardMessageCodec.h"
#include "platform/watchconnectivity/WatchSideSession.h"
#include "platform/watchkit/UserDefaults.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/stat.h>

using namespace std::chrono_literals;
using platform::engine::StandardMessageCodec;
using platform::watchconnectivity::WatchSideSession;
using platform::watchkit::UserDefaults;
using testsupport::drainPostedEvents;
using testsupport::runFor;
using testsupport::runUntil;
using watch::DeviceAction;
using watch::PhoneConnection;
using watch::WatchDevice;
using namespace watchtest;

namespace {

// Converted once for UserDefaults and QSettings lookups.
const QString cacheKey = QString(PhoneConnection::cacheKey);

// The listed ids, in list order, for compact comparisons.
QList<std::int64_t> ids(const PhoneConnection &connection)
{
    QList<std::int64_t> found;
    for (const WatchDevice &device : connection.devices())
        found << device.id;
    return found;
}

class PhoneConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_temporary.isValid());
        runtime = _temporary.path() + QStringLiteral("/pelzu");
        defaults = std::make_unique<UserDefaults>(_temporary.path() + QStringLiteral("/config/Pelzu/watch-defaults"));
    }
    void TearDown() override
    {
        // The connection is torn down first, then the session it holds a raw pointer to, and the
        // phone last.
        connection.reset();
        session.reset();
        phone.reset();
    }

    // A phone end that answers every request the way a phone with `payload` does.
    void startPhone(EncodableMap payload = devicesPayload({deviceEntry(7, "Desk", "AA:BB:CC:DD:EE:07"),
                                                           deviceEntry(8, "NAS", "AA:BB:CC:DD:EE:08")}))
    {
        phone = std::make_unique<ScriptedPhone>(runtime);
        ASSERT_TRUE(phone->isActivated());
        // The payload is captured by value, so the answer stays valid after startPhone returns.
        phone->answer = [payload](const EncodableMap &message) -> std::optional<EncodableMap> {
            const QString action = message.value(QStringView(u"action")).toString();
            if (action == u"devices")
                return payload;
            if (action == u"statuses")
                return statusesReply({});
            if (action == u"status")
                return EncodableMap{{"isAwake", true}};
            return EncodableMap{{"success", true}};
        };
    }

    // The watch end and its connection, settled after the requests of its start-up:
    // "devices" on activation, then "devices" and "statuses" on reaching the phone.
    void startWatch()
    {
        // Without a phone there is nothing to wait for, and the connection is left with only its
        // cache.
        session = std::make_unique<WatchSideSession>(WatchSideSession::Options{runtime, 5s, 100ms});
        connection = std::make_unique<PhoneConnection>(session.get(), defaults.get());
        if (!phone)
            return;
        // Waiting for exactly one "statuses" marks the end of start-up; the expected order is
        // "devices", "devices", "statuses".
        ASSERT_TRUE(runUntil([&] { return session->isReachable() && phone->count("statuses") == 1; }))
            << phone->actions().join(u' ').toStdString();
        // Work posted by the start-up replies is run before the test looks at the connection.
        drainPostedEvents();
    }

    QTemporaryDir _temporary;
    QString runtime;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<ScriptedPhone> phone;
    std::unique_ptr<WatchSideSession> session;
    std::unique_ptr<PhoneConnection> connection;
};

} // namespace

TEST_F(PhoneConnectionTest, StartUpAsksForTheListThenForEveryStatus)
{
    startPhone();
    startWatch();
    EXPECT_EQ(phone->actions(), QStringList({"devices", "devices", "statuses"}));
    EXPECT_EQ(ids(*connection), QList<std::int64_t>({7, 8}));
    EXPECT_EQ(connection->devices()[1], (WatchDevice{8, "NAS", "AA:BB:CC:DD:EE:08"}));
}

TEST_F(PhoneConnectionTest, PayloadRules)
{
    // Each case starts from a connection that has already applied `kept`. A rejected payload
    // therefore shows up as the list and the cache still holding `kept`. A null session is enough
    // for applyPayload.
    const EncodableMap kept = devicesPayload({deviceEntry(1, "Kept", "01")});
    EncodableMap textKeyed;
    // A map keyed by the integer 1 gives a list entry with a key that is not text.
    textKeyed.insert(1, "not a text key");
    struct Case
    {
        const char *what;
        EncodableMap payload;
        std::optional<QList<WatchDevice>> devices; // none: ignored, the list and the cache stay
    };
    // A payload of the wrong shape is dropped whole, while a well-formed list loses only the
    // entries lacking an integer id or a text name. For example, {"id": "4"} has a text id, {"id":
    // 5} has no name, and {"id": 6, "name": 66} has a name that is not text. A missing or non-text
    // macAddress becomes "".
    const Case cases[] = {
        {"empty", EncodableMap{}, std::nullopt},
        {"no devices key", EncodableMap{{"other", 1}}, std::nullopt},
        {"devices not a list", EncodableMap{{"devices", "Desk"}}, std::nullopt},
        {"a list entry that is not a map", EncodableMap{{"devices", EncodableList{deviceEntry(2, "A", ""), 5}}},
         std::nullopt},
        {"a list entry with a key that is not text", EncodableMap{{"devices", EncodableList{textKeyed}}}, std::nullopt},
        {"empty list", devicesPayload({}), QList<WatchDevice>{}},
        {"entries that describe no device are skipped",
         devicesPayload(
             {EncodableMap{{"name", "no id"}}, EncodableMap{{"id", "4"}, {"name", "text id"}}, EncodableMap{{"id", 5}},
              EncodableMap{{"id", 6}, {"name", 66}}, EncodableMap{{"id", 7}, {"name", "No MAC"}},
              EncodableMap{{"id", 8}, {"name", "MAC not text"}, {"macAddress", 8}}, deviceEntry(9, "Desk", "AA:BB")}),
         QList<WatchDevice>{{7, "No MAC", ""}, {8, "MAC not text", ""}, {9, "Desk", "AA:BB"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PhoneConnection local(nullptr, defaults.get());
        local.applyPayload(kept);
        local.applyPayload(c.payload);
        const std::optional<EncodableValue> cached = defaults->value(cacheKey);
        ASSERT_TRUE(cached);
        if (c.devices) {
            EXPECT_EQ(local.devices(), *c.devices);
            // An accepted payload is cached whole, exactly as received, including the entries that
            // were skipped.
            EXPECT_EQ(*cached, EncodableValue(c.payload));
        } else {
            EXPECT_EQ(local.devices(), QList<WatchDevice>({{1, "Kept", "01"}}));
            EXPECT_EQ(*cached, EncodableValue(kept));
        }
    }
}

TEST_F(PhoneConnectionTest, TheCacheComesBackWithItsTypes)
{
    EncodableMap payload = devicesPayload({deviceEntry(3, "Desk", "AA:BB:CC:DD:EE:03"), deviceEntry(17, "17", "")});
    // The extra double has to survive in the cache unchanged as well.
    payload.insert("version", 2.5); // other keys of the phone's dictionary are kept as they are
    startPhone(payload);
    startWatch();
    ASSERT_EQ(ids(*connection), QList<std::int64_t>({3, 17}));

    // The file holds the codec's bytes: decoded, the ids are integers and the names texts.
    const QSettings file(defaults->path(), QSettings::IniFormat);
    const QVariant stored = file.value(cacheKey);
    ASSERT_EQ(stored.typeId(), QMetaType::QByteArray);
    const std::optional<EncodableValue> decoded = StandardMessageCodec::decode(stored.toByteArray());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, EncodableValue(payload));
    const EncodableList devices = decoded->toMap().value(QStringView(u"devices")).toList();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_TRUE(devices[1].toMap().value(QStringView(u"id")).isInt());
    // The name "17" stays text rather than becoming a number.
    EXPECT_TRUE(devices[1].toMap().value(QStringView(u"name")).isString());

    // A fresh launch with no phone shows the cached list.
    connection.reset();
    session.reset();
    phone.reset();
    // A new UserDefaults on the same path, so the offline connection sees only what was written to
    // disk.
    UserDefaults reread(defaults->path());
    PhoneConnection offline(nullptr, &reread);
    EXPECT_EQ(offline.devices(), QList<WatchDevice>({{3, "Desk", "AA:BB:CC:DD:EE:03"}, {17, "17", ""}}));
    EXPECT_TRUE(offline.awakeStatus().empty()) << "awake states are not kept across launches";
}

TEST_F(PhoneConnectionTest, AnUnreadableCacheGivesAnEmptyList)
{
    // A valid value is stored first so the key exists. The raw QSettings write then replaces it
    // with bytes that do not decode as a payload.
    ASSERT_TRUE(defaults->setValue(cacheKey, devicesPayload({deviceEntry(3, "Desk", "")})));
    {
        QSettings file(defaults->path(), QSettings::IniFormat);
        file.setValue(cacheKey, QByteArray("\x0d\x07garbage", 9));
    }
    PhoneConnection local(nullptr, defaults.get());
    EXPECT_TRUE(local.devices().isEmpty());
}

// Each case puts something at the defaults path that is not a small regular file. Reading must
// give no cache, and the next write must move the bad entry to a ".unreadable" name and start a
// new file.
TEST_F(PhoneConnectionTest, OnlyASmallRegularDefaultsFileIsReadAndABadOneIsReplaced)
{
    const QByteArray native = QFile::encodeName(defaults->path());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(defaults->path()).absolutePath()));
    const struct
    {
        const char *name;
        std::function<bool()> make;
    } cases[] = {
        // A FIFO held the watch's start until someone wrote to it.
        {"fifo", [&] { return ::mkfifo(native.constData(), 0600) == 0; }},
        {"folder", [&] { return QDir().mkdir(defaults->path()); }},
        {"larger than the limit",
         [&] {
             QFile file(defaults->path());
             // The file is one byte over UserDefaults::maxFileSize.
             return file.open(QIODevice::WriteOnly) && file.resize(UserDefaults::maxFileSize + 1);
         }},
    };
    const EncodableMap payload = devicesPayload({deviceEntry(3, "Desk", "")});
    // Each case removes both the moved-aside entry and the new file, so the next make() starts
    // from an empty path.
    for (const auto &[name, make] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(make());
        PhoneConnection local(nullptr, defaults.get());
        EXPECT_TRUE(local.devices().isEmpty());
        EXPECT_EQ(defaults->value(cacheKey), std::nullopt);
        // The next list is cached in a new file; the bad one is kept aside.
        local.applyPayload(payload);
        EXPECT_TRUE(QFileInfo(defaults->path()).isFile());
        EXPECT_EQ(defaults->value(cacheKey), EncodableValue(payload));
        const QString aside = defaults->path() + QStringLiteral(".unreadable");
        EXPECT_TRUE(QFileInfo::exists(aside));
        // In the folder case the moved-aside entry is a directory, so it needs removeRecursively.
        QFileInfo(aside).isDir() ? QDir(aside).removeRecursively() : QFile::remove(aside);
        QFile::remove(defaults->path());
    }
}

TEST_F(PhoneConnectionTest, APushedContextReplacesTheListAndIsCached)
{
    startPhone();
    startWatch();
    const EncodableMap pushed = devicesPayload({deviceEntry(42, "Laptop", "AA:BB:CC:DD:EE:42")});
    // The list arrives as a pushed application context rather than as a reply, and is still
    // cached.
    ASSERT_FALSE(phone->session->updateApplicationContext(pushed));
    ASSERT_TRUE(runUntil([&] { return ids(*connection) == QList<std::int64_t>({42}); }));
    EXPECT_EQ(defaults->value(cacheKey), EncodableValue(pushed));
}

TEST_F(PhoneConnectionTest, StatusesAreMergedThenPrunedToTheListedDevices)
{
    startPhone();
    startWatch();
    phone->answer = nullptr;

    // Device 99 is not listed, yet the answer to a single-device status request is kept until the
    // next statuses reply.
    connection->requestStatus(99); // an id that is not listed keeps its answer
    ASSERT_TRUE(phone->replyNext("status", EncodableMap{{"isAwake", false}}));
    ASSERT_TRUE(runUntil([&] { return connection->awakeStatus(99).has_value(); }));
    EXPECT_EQ(connection->awakeStatus(99), false);

    connection->requestStatuses();
    // The connection lists 7 and 8, and only "7" and "+8" end up stored. The other keys either do
    // not parse or name no listed device, and 99 is pruned as well, which leaves two entries.
    ASSERT_TRUE(phone->replyNext(
        "statuses",
        statusesReply(
            {{"7", true}, {"+8", false}, {"-3", true}, {"x", true}, {"", false}, {"99999999999999999999", true}})));
    ASSERT_TRUE(runUntil([&] { return connection->awakeStatus().size() == 2; }));
    EXPECT_EQ(connection->awakeStatus(), (std::map<std::int64_t, bool>{{7, true}, {8, false}}));

    // A reply of the wrong shape changes nothing.
    bool done = false;
    connection->requestStatuses([&] { done = true; });
    // The non-boolean value for "8" rejects the whole reply, so 7 keeps `true` as well. The
    // completion callback runs anyway.
    ASSERT_TRUE(phone->replyNext("statuses", statusesReply({{"7", false}, {"8", "yes"}})));
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(connection->awakeStatus(), (std::map<std::int64_t, bool>{{7, true}, {8, false}}));

    // Device 8 leaves the list: its state stays until the next statuses reply, even an empty one.
    connection->applyPayload(devicesPayload({deviceEntry(7, "Desk", "")}));
    EXPECT_EQ(connection->awakeStatus(8), false);
    done = false;
    connection->requestStatuses([&] { done = true; });
    ASSERT_TRUE(phone->replyNext("statuses", statusesReply({})));
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(connection->awakeStatus(), (std::map<std::int64_t, bool>{{7, true}}));
}

TEST_F(PhoneConnectionTest, SendActionIsTrueOnlyForTheBooleanTrue)
{
    startPhone();
    startWatch();
    phone->answer = nullptr;
    struct Case
    {
        const char *what;
        std::optional<EncodableMap> reply; // none: the phone drops the message unanswered
        bool result;
    };
    const Case cases[] = {
        {"success true", EncodableMap{{"success", true}}, true},
        {"success false", EncodableMap{{"success", false}}, false},
        {"success as the text true", EncodableMap{{"success", "true"}}, false},
        {"success as a number", EncodableMap{{"success", 1}}, false},
        {"success missing", EncodableMap{{"isAwake", true}}, false},
        {"empty reply", EncodableMap{}, false},
        {"no reply", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<bool> result;
        connection->sendAction(DeviceAction::reboot, 8, [&](bool success) { result = success; });
        // Each case waits for its own message to be held. The previous case's message was either
        // answered or removed, so replyNext can only reach this one.
        ASSERT_TRUE(runUntil([&] { return !phone->held("reboot").isEmpty(); }));
        // "deviceId" travels as an integer.
        EXPECT_EQ(phone->received.last().message, (EncodableMap{{"action", "reboot"}, {"deviceId", 8}}));
        if (c.reply)
            phone->replyNext("reboot", *c.reply);
        else
            phone->received.removeLast(); // the last handler gone unanswered: the watch hears "no reply"
        ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, c.result);
    }
}

TEST_F(PhoneConnectionTest, WithThePhoneAwayRequestsEndAtOnceAndTheCacheStays)
{
    ASSERT_TRUE(defaults->setValue(cacheKey, devicesPayload({deviceEntry(3, "Desk", "")})));
    // With no phone, startWatch returns right after building the connection, and the list comes
    // from the cache.
    startWatch(); // no phone end
    ASSERT_EQ(ids(*connection), QList<std::int64_t>({3}));
    std::optional<bool> sent;
    bool listed = false;
    bool statuses = false;
    connection->sendAction(DeviceAction::wake, 3, [&](bool success) { sent = success; });
    connection->requestDevices([&] { listed = true; });
    connection->requestStatuses([&] { statuses = true; });
    // These checks run without the event loop, so the callbacks must have run inside the calls
    // themselves.
    EXPECT_EQ(sent, false);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(statuses);
    EXPECT_EQ(ids(*connection), QList<std::int64_t>({3}));
}

TEST_F(PhoneConnectionTest, OneStatusMonitorAtATimeAndNoneAfterItIsStopped)
{
    startPhone();
    startWatch();
    phone->answer = nullptr; // every request waits for the test's reply
    const qsizetype before = phone->count("statuses");
    const auto sentSince = [&] { return phone->count("statuses") - before; };

    connection->startStatusMonitor(20ms);
    // Each call sends a request right away, so two are out before either is answered. After both
    // replies, only the surviving loop sends a third.
    connection->startStatusMonitor(20ms); // replaces the first
    ASSERT_TRUE(runUntil([&] { return sentSince() == 2; }));
    ASSERT_TRUE(phone->replyNext("statuses", statusesReply({{"7", true}})));
    ASSERT_TRUE(phone->replyNext("statuses", statusesReply({{"7", true}})));
    // Only the second loop goes on: one more request, then it waits for that reply.
    ASSERT_TRUE(runUntil([&] { return sentSince() == 3; }));
    // 200 ms is ten 20 ms intervals. The count stays at 3 because the loop waits for its reply
    // before sending again.
    runFor(200ms);
    EXPECT_EQ(sentSince(), 3);

    // Stopped while a request is out: its reply is still applied, and nothing follows.
    connection->stopStatusMonitor();
    EXPECT_FALSE(connection->hasStatusMonitor());
    ASSERT_TRUE(phone->replyNext("statuses", statusesReply({{"7", false}})));
    ASSERT_TRUE(runUntil([&] { return connection->awakeStatus(7) == false; }));
    runFor(200ms);
    EXPECT_EQ(sentSince(), 3);
}

TEST_F(PhoneConnectionTest, ASingleDevicePollEndsWithItsLoop)
{
    startPhone();
    startWatch();
    phone->answer = nullptr;
    // The loop lasts as long as the returned PollLoop. Its first request goes out, and each reply
    // leads to the next after the interval.
    std::unique_ptr<watch::PollLoop> poll = connection->pollStatus(8, 20ms);
    ASSERT_TRUE(runUntil([&] { return phone->count("status") == 1; }));
    EXPECT_EQ(phone->received.last().message, (EncodableMap{{"action", "status"}, {"deviceId", 8}}));
    ASSERT_TRUE(phone->replyNext("status", EncodableMap{{"isAwake", true}}));
    ASSERT_TRUE(runUntil([&] { return phone->count("status") == 2; }));
    EXPECT_EQ(connection->awakeStatus(8), true);

    poll.reset();
    // The request still out when the loop was destroyed is answered, its reply is still applied,
    // and no third request follows.
    ASSERT_TRUE(phone->replyNext("status", EncodableMap{{"isAwake", false}}));
    ASSERT_TRUE(runUntil([&] { return connection->awakeStatus(8) == false; }));
    runFor(200ms);
    EXPECT_EQ(phone->count("status"), 2);
}
