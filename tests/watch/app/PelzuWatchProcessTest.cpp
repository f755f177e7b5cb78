// The real PelzuWatch executable against a scripted phone end in the test process.

#include "../ScriptedPhone.h"

#include "platform/watchkit/UserDefaults.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using platform::watchkit::UserDefaults;
using testsupport::runFor;
using testsupport::runUntil;
using namespace watchtest;

namespace {

// Fixture holding a temporary tree for the watch's config and runtime directories, plus the
// QProcess that runs the watch executable. TearDown stops the process before the members are
// destroyed, so the child never outlives the QTemporaryDir it writes into.
class PelzuWatchProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_temporary.isValid());
        ASSERT_TRUE(QDir().mkpath(runtimeRoot()));
        // The runtime directory is limited to its owner, the permission XDG_RUNTIME_DIR is
        // expected to have.
        QFile::setPermissions(runtimeRoot(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // ForwardedChannels passes the child's stdout and stderr through to the test's own output.
        watch.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    void TearDown() override { stopWatch(); }

    QString runtimeRoot() const { return _temporary.path() + QStringLiteral("/run"); }
    QString runtime() const { return runtimeRoot() + QStringLiteral("/pelzu"); }
    QString configHome() const { return _temporary.path() + QStringLiteral("/config"); }
    // Reads the cached phone payload from the defaults file under configHome(), where the child's
    // XDG_CONFIG_HOME points. A new UserDefaults is built on each call. The result is none while
    // nothing is cached.
    std::optional<EncodableValue> cached() const
    {
        return UserDefaults(configHome() + QStringLiteral("/Pelzu/watch-defaults"))
            .value(QStringLiteral("phonePayload"));
    }

    void startWatch()
    {
        // The child gets this test's directories through the XDG variables, so its session path
        // matches the ScriptedPhone built on runtime(). The offscreen platform means it needs no
        // display.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeRoot());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        watch.setProcessEnvironment(environment);
        watch.start(QStringLiteral(PELZU_WATCH_PATH), {});
        ASSERT_TRUE(watch.waitForStarted()) << watch.errorString().toStdString();
    }
    // Does nothing when the child is not running, so TearDown after an explicit stop is harmless.
    // Otherwise it asks the child to terminate and kills it if it has not exited within 5 s.
    void stopWatch()
    {
        if (watch.state() == QProcess::NotRunning)
            return;
        watch.terminate();
        if (!watch.waitForFinished(5000)) {
            watch.kill();
            watch.waitForFinished(5000);
        }
    }

    QTemporaryDir _temporary;
    QProcess watch;
};

} // namespace

TEST_F(PelzuWatchProcessTest, AsksThePhoneCachesWhatItPushesAndRunsWithoutIt)
{
    auto phone = std::make_unique<ScriptedPhone>(runtime());
    ASSERT_TRUE(phone->isActivated());
    const EncodableMap listed = devicesPayload({deviceEntry(3, "Desk", "AA:BB:CC:DD:EE:03")});
    phone->answer = [&](const EncodableMap &message) -> std::optional<EncodableMap> {
        const QString action = message.value(QStringView(u"action")).toString();
        if (action == u"devices")
            return listed;
        if (action == u"statuses")
            return statusesReply({{"3", true}});
        return EncodableMap{{"success", false}};
    };
    startWatch();
    // The 20 s bound covers the child's start-up. On failure the message lists every action
    // received so far.
    ASSERT_TRUE(runUntil([&] { return phone->count("devices") >= 1 && phone->count("statuses") >= 1; }, 20s))
        << phone->actions().join(u' ').toStdString();
    ASSERT_TRUE(runUntil([&] { return cached() == EncodableValue(listed); }));

    const EncodableMap pushed =
        devicesPayload({deviceEntry(3, "Desk", "AA:BB:CC:DD:EE:03"), deviceEntry(17, "NAS", "")});
    ASSERT_FALSE(phone->session->updateApplicationContext(pushed));
    ASSERT_TRUE(runUntil([&] { return cached() == EncodableValue(pushed); }));
    const EncodableList devices = cached()->toMap().value(QStringView(u"devices")).toList();
    ASSERT_EQ(devices.size(), 2u);
    // The id must come back from the child's cache as an integer, not as text or a double.
    EXPECT_TRUE(devices[1].toMap().value(QStringView(u"id")).isInt()) << "an id comes back as an integer";

    // A fresh start with no phone: it runs on its cache and leaves the cache alone.
    stopWatch();
    // The phone end is destroyed only after the watch has stopped, so the next start finds no
    // phone.
    phone.reset();
    startWatch();
    // For 1.5 s the watch runs without a phone. It must stay up and must not overwrite the cached
    // pushed list.
    runFor(1500ms);
    ASSERT_EQ(watch.state(), QProcess::Running);
    EXPECT_EQ(cached(), EncodableValue(pushed));

    // The phone comes back: the watch still running reaches it and asks for the list.
    phone = std::make_unique<ScriptedPhone>(runtime());
    // The new phone answers every message with `listed`, so the cache returning to `listed` shows
    // that the running watch reconnected.
    phone->answer = [&](const EncodableMap &) -> std::optional<EncodableMap> { return listed; };
    ASSERT_TRUE(runUntil([&] { return phone->count("devices") >= 1; }, 20s));
    ASSERT_TRUE(runUntil([&] { return cached() == EncodableValue(listed); }));
}
