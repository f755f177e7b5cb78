// The watch's detail screen waking a device through the host's watch session manager:
// the magic packet is caught on loopback; with the phone gone the action fails.

#include "watch/ActionButton.h"
#include "watch/DeviceDetailView.h"
#include "watch/DeviceListView.h"
#include "watch/PelzuWatchApp.h"
#include "watch/PhoneConnection.h"

#include "../RecordingWatchHaptics.h"

#include "host/shared/WatchSessionManager.h"
#include "platform/plugins/app_group_directory/AppGroupDirectory.h"
#include "platform/watchconnectivity/WatchSideSession.h"
#include "platform/watchkit/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/UdpCapture.h"

#include <QDir>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

using namespace std::chrono_literals;
using platform::watchconnectivity::PhoneSideSession;
using platform::watchconnectivity::WatchSideSession;
using testsupport::runUntil;
using watch::ActionState;

namespace {

// This test's own loopback address, so its captures meet no other test's datagrams.
const QString wakeHost = QStringLiteral("127.21.16.1");

// AppGroupDirectory that gives the same fixed directory for every group identifier and reports no
// documents directory. With it, the host's manager opens the database written under the temporary
// tree.
class FixedContainer final : public platform::plugins::AppGroupDirectory
{
public:
    explicit FixedContainer(QString container)
        : _container(std::move(container))
    {
    }
    std::optional<QString> containerDirectory(const QString &) const override { return _container; }
    std::optional<QString> documentsDirectory() const override { return std::nullopt; }

private:
    QString _container;
};

// The device table as the application writes it, with one device.
void writeDatabase(const QString &path, quint16 wakePort)
{
    // These ASSERTs return from this helper only. A failure marks the test failed, but the caller
    // goes on running.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // Closes the database on every exit from the function after a successful open, including a
    // failed exec assertion.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closer(db, &sqlite3_close);
    // Device 5 gets wakeHost as both its IP and ping address and the capture's port as its port,
    // so its wake packet lands on the capture socket.
    const QByteArray sql =
        QStringLiteral("CREATE TABLE groups (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL);"
                       "CREATE TABLE devices (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL,"
                       " ipAddress TEXT NOT NULL, macAddress TEXT NOT NULL, port INTEGER NOT NULL,"
                       " pingAddress TEXT, groupId INTEGER REFERENCES groups(id) ON DELETE SET NULL);"
                       "INSERT INTO devices (id, name, ipAddress, macAddress, port, pingAddress)"
                       " VALUES (5, 'Office PC', '%1', 'AA:BB:CC:DD:EE:05', %2, '%1');")
            .arg(wakeHost)
            .arg(wakePort)
            .toUtf8();
    ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
}

} // namespace

// The host's WatchSessionManager, the watch's session and PhoneConnection, and the whole
// PelzuWatchApp widget tree all run in this one process. The wake is driven by mouse clicks, and
// the packet is checked as it arrives on loopback.
TEST(WatchWakeEndToEnd, TheWakeRingSendsTheMagicPacketThenFailsWithThePhoneGone)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString runtime = temporary.path() + QStringLiteral("/pelzu");
    const QString container = temporary.path() + QStringLiteral("/group.com.pelzu");
    testsupport::UdpCapture capture;
    // The capture binds to wakeHost, and its port goes into the database as the device's port.
    ASSERT_TRUE(capture.bind(QHostAddress(wakeHost)));
    writeDatabase(container + QStringLiteral("/.database/database.db"), capture.port());
    // The process-wide AppGroupDirectory is swapped for FixedContainer. The guard restores the
    // previous instance on every exit, including failed assertions, so later tests see the
    // original.
    const auto previous = platform::plugins::AppGroupDirectory::instance();
    platform::plugins::AppGroupDirectory::setInstance(std::make_shared<FixedContainer>(container));
    const auto restore = qScopeGuard([previous] { platform::plugins::AppGroupDirectory::setInstance(previous); });

    // A real PhoneSideSession on the shared runtime directory, with default timeouts, stands in
    // for the phone app.
    auto manager = std::make_unique<host::WatchSessionManager>(
        std::make_unique<PhoneSideSession>(PhoneSideSession::Options{runtime}), host::WatchSessionManager::Timeouts{});
    manager->activateSession();

    platform::watchkit::UserDefaults defaults(temporary.path() + QStringLiteral("/config/watch-defaults"));
    WatchSideSession session(WatchSideSession::Options{runtime, 5s, 100ms});
    watch::PhoneConnection connection(&session, &defaults);
    const watch::WatchTexts texts(watch::WatchTexts::Language::en);
    auto haptics = std::make_shared<watchtest::RecordingWatchHaptics>();
    watch::PelzuWatchApp app(connection, texts, haptics);
    app.show();

    // The single row is device 5, read from the database by the manager and passed to the watch.
    ASSERT_TRUE(runUntil([&] { return app.deviceList()->rows().size() == 1; }));
    QTest::mouseClick(app.deviceList()->rows().first(), Qt::LeftButton);
    ASSERT_TRUE(app.detail());
    watch::WakeRingButton *ring = app.detail()->wakeButton();
    QTest::mouseClick(ring, Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return ring->state() == ActionState::sent; }));
    EXPECT_EQ(haptics->played, QStringList({"success"}));
    const auto &datagrams = capture.collect();
    ASSERT_EQ(datagrams.size(), 1);
    // A magic packet is 6 bytes of 0xFF followed by the device's MAC repeated 16 times: 6 + 16 × 6
    // = 102 bytes, with the MAC AA:BB:CC:DD:EE:05 from the database row.
    QByteArray magic(6, '\xff');
    for (int i = 0; i < 16; ++i)
        magic += QByteArray::fromHex("AABBCCDDEE05");
    EXPECT_EQ(datagrams[0].data, magic);
    EXPECT_FALSE(app.detail()->unreachableLabel()->isVisibleTo(app.detail()));

    // The phone goes away: the next wake is not sent and fails at once.
    manager.reset();
    // Destroying the manager removes the phone end. The session has to notice this before the next
    // click, and the ring has to leave `sent` for `idle`.
    ASSERT_TRUE(runUntil([&] { return !session.isReachable(); }));
    ASSERT_TRUE(runUntil([&] { return ring->state() == ActionState::idle; }));
    QTest::mouseClick(ring, Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return ring->state() == ActionState::failed; }));
    EXPECT_TRUE(app.detail()->unreachableLabel()->isVisibleTo(app.detail()));
    // The text is in English because the WatchTexts were built with Language::en.
    EXPECT_EQ(app.detail()->unreachableLabel()->text(), QStringLiteral("Pelzu is not reachable"));
    EXPECT_EQ(haptics->played, QStringList({"success", "failure"}));
    // After a further collect(300) there is still just the one datagram, so the failed wake sent
    // nothing.
    EXPECT_EQ(capture.collect(300).size(), 1);
}
