/*
 * Drives UriSchemeCubit end to end: links delivered through LinuxDeepLinks select a device in
 * DeviceCubit and hand wake or power commands to DeviceCommandsCubit. Unknown devices are reported
 * through AlertCubit. The fixture stores three devices and answers the wake method on the host end
 * of a messenger pair. It also catches power-command datagrams on a local UDP port, so each test
 * sees what a link sent by which path. Tests call start() before delivering links, except the one
 * that builds the cubit itself.
 */
#include "cubit/alert_cubit/alert_cubit.h"
#include "cubit/device_commands_cubit/device_commands_cubit.h"
#include "cubit/device_cubit/device_cubit.h"
#include "cubit/uri_scheme_cubit/uri_scheme_cubit.h"
#include "lang/app-localizations.h"
#include "platform/engine/StandardMethodCodec.h"
#include "platform/plugins/deep_links/LinuxDeepLinks.h"
#include "platform/plugins/haptics/Haptics.h"
#include "platform/plugins/widget_reload/WidgetReload.h"
#include "services/app-services.h"
#include "services/device.service.h"
#include "services/wake-on-lan.service.h"
#include "services/watch.service.h"
#include "support/EventLoop.h"
#include "support/FakeDevicePinger.h"
#include "support/FakeHostResolver.h"
#include "support/FakeStoreReview.h"
#include "support/RecordingHaptics.h"
#include "support/RecordingWidgetReload.h"
#include "support/TestStores.h"
#include "support/UdpCapture.h"
#include "support/WaitForTask.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Lets gtest print a QString as quoted text when an assertion on it fails.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace app;
using namespace platform::engine;
using namespace std::chrono_literals;
using platform::bloc::StatePtr;
using platform::plugins::LinuxDeepLinks;
using testsupport::drainPostedEvents;
using testsupport::runUntil;

namespace {

// Where the power-command datagrams go; the capture listens here on localhost, the address every
// stored device has.
constexpr quint16 powerCommandPort = 20388;

// Devices 1, 3 and 7 on a real store; each wakes through 127.0.0.1, where the test catches the power
// commands, and the host end answers every wake with true.
class UriSchemeCubitTest : public ::testing::Test
{
protected:
    UriSchemeCubitTest()
    {
        // The MAC ends in the id padded to two digits, e.g. 3 gives "AA:BB:CC:DD:EE:03", which the
        // tests rebuild the same way. The values depend on the devices table's column order.
        for (const qint64 id : {1, 3, 7}) {
            stores.db().execute(
                QStringLiteral("INSERT INTO devices VALUES (?, ?, '127.0.0.1', ?, 9, '127.0.0.1', NULL)"),
                {id, QStringLiteral("PC %1").arg(id),
                 QStringLiteral("AA:BB:CC:DD:EE:%1").arg(id, 2, 10, QLatin1Char('0'))});
        }
        // Two connected ends: the app services talk through `appSide`, and the test plays the host
        // on `host`.
        auto [hostEnd, appEnd] = BinaryMessenger::createPair();
        host = std::move(hostEnd);
        appSide = std::move(appEnd);
        // Nobody answers "syncDevices": ignored.
        services = stores.appServices(
            appSide.get(), app::CorePlugins{.widgetReload = std::make_shared<testsupport::RecordingWidgetReload>()},
            DeviceNetwork{pinger, std::make_shared<testsupport::FakeHostResolver>()});
        host->setMessageHandler(QStringLiteral("pelzu/wakeOnLan"),
                                [this](const QByteArray &message, const auto &reply) {
                                    const auto call = StandardMethodCodec::decodeMethodCall(message);
                                    // Arguments that cannot be decoded are recorded as an empty
                                    // value, so every wake still counts once.
                                    wakes.push_back(call ? call->arguments : EncodableValue());
                                    reply(StandardMethodCodec::encodeSuccessEnvelope(EncodableValue(true)));
                                });
        // EXPECT rather than ASSERT: if the port is taken the test goes on, and only the command
        // checks fail.
        EXPECT_TRUE(capture.bind(QHostAddress::LocalHost, powerCommandPort));

        alertCubit = std::make_unique<AlertCubit>();
        alertCubit->listen(alertCubit.get(), [this](const StatePtr<AlertState> &state) { alerts.push_back(state); });
        DeviceState initial{testsupport::waitForTask(services.devices->devices()), nullptr};
        // Starts with the first stored device selected, which the tests expect to be device 1.
        initial.selectedDevice = initial.devices.first();
        deviceCubit = std::make_unique<DeviceCubit>(
            initial, DeviceCubit::Services{services.devices, services.watch, services.plugins.widgetReload,
                                           std::make_shared<testsupport::RecordingHaptics>()});
        commandsCubit = std::make_unique<DeviceCommandsCubit>(
            localizations, *alertCubit,
            DeviceCommandsCubit::Services{services.devices, services.users, services.wakeOnLan,
                                          std::make_shared<testsupport::FakeStoreReview>()});
    }

    // The UriSchemeCubit goes first, as it holds references to the other cubits. Outstanding pings
    // are then failed and posted events drained before the remaining members are destroyed.
    ~UriSchemeCubitTest() override
    {
        cubit.reset();
        commandsCubit.reset();
        deviceCubit.reset();
        pinger->failAllNow();
        drainPostedEvents();
    }

    void start(std::optional<QString> initialLink = std::nullopt)
    {
        // The initial link, if any, is given to the link source before the cubit is built.
        deepLinks = std::make_shared<LinuxDeepLinks>(std::move(initialLink));
        cubit = std::make_unique<UriSchemeCubit>(localizations, *alertCubit, *deviceCubit, *commandsCubit, deepLinks);
        cubit->listen(cubit.get(), [this](const StatePtr<UriSchemeState> &state) { states.push_back(state); });
        // Without this drain, the test would check before the initial link had been handled.
        drainPostedEvents(); // the initial link and the kept later ones arrive from the event loop
    }

    std::optional<qint64> selectedId() const
    {
        const auto &selected = deviceCubit->state().selectedDevice;
        // nullopt when no device is selected.
        return selected ? selected->id() : std::nullopt;
    }

    // The power commands caught so far, as {"MacAddress","Command"} objects.
    std::vector<QJsonObject> commandsSent(int waitMs)
    {
        std::vector<QJsonObject> sent;
        // The tests rely on collect returning every datagram caught so far, waiting up to waitMs;
        // a payload that is not a JSON object becomes an empty object.
        for (const auto &datagram : capture.collect(waitMs))
            sent.push_back(QJsonDocument::fromJson(datagram.data).object());
        return sent;
    }

    // German texts, so an alert message shows it came from the cubit's localizations.
    const AppLocalizations &localizations = lookupAppLocalizations(QLocale(QStringLiteral("de_DE")));
    testsupport::TestStores stores;
    std::shared_ptr<testsupport::FakeDevicePinger> pinger = std::make_shared<testsupport::FakeDevicePinger>();
    std::unique_ptr<BinaryMessenger> host;
    std::unique_ptr<BinaryMessenger> appSide;
    app::AppServices services;
    testsupport::UdpCapture capture;
    std::vector<EncodableValue> wakes;

    std::unique_ptr<AlertCubit> alertCubit;
    std::unique_ptr<DeviceCubit> deviceCubit;
    std::unique_ptr<DeviceCommandsCubit> commandsCubit;
    std::shared_ptr<LinuxDeepLinks> deepLinks;
    std::unique_ptr<UriSchemeCubit> cubit;
    std::vector<StatePtr<AlertState>> alerts;
    std::vector<StatePtr<UriSchemeState>> states;
};

TEST_F(UriSchemeCubitTest, InitialLinkSelectsItsDevice)
{
    start(QStringLiteral("pelzu://device/select?deviceId=3"));
    ASSERT_TRUE(runUntil([&] { return selectedId() == 3; }));
    EXPECT_TRUE(commandsSent(100).empty());
    EXPECT_TRUE(wakes.empty());
    EXPECT_TRUE(alerts.empty());
    // Selecting a device through a link emits no state of this cubit.
    EXPECT_TRUE(states.empty());
    // The plain state, not its no-device-found subtype.
    EXPECT_TRUE(cubit->state().is<UriSchemeState>() && !cubit->state().is<UriSchemeNoDeviceFound>());
}

TEST_F(UriSchemeCubitTest, WakeUpInAnyCaseSelectsAndWakes)
{
    start();
    EXPECT_EQ(selectedId(), 1);
    deepLinks->deliver(QStringLiteral("pelzu://device/Wake-Up?deviceId=3"));
    // Selection is synchronous inside deliver, while the wake itself arrives later over the method
    // channel.
    EXPECT_EQ(selectedId(), 3) << "selected before the command runs";
    ASSERT_TRUE(runUntil([&] { return wakes.size() == 1; }));
    EXPECT_EQ(wakes[0].value(u"macAddress").toString(), QStringLiteral("AA:BB:CC:DD:EE:03"));
    EXPECT_EQ(wakes[0].value(u"ipAddress").toString(), QStringLiteral("127.0.0.1"));
    // A wake goes over the method channel only, never as a power-command datagram.
    EXPECT_TRUE(commandsSent(100).empty());
}

TEST_F(UriSchemeCubitTest, PowerCommandLinksSelectAndSendWhateverTheScheme)
{
    struct Case
    {
        const char *link;
        qint64 device;
        int command;
    };
    // Command numbers the test expects: shutdown 0, reboot 1, sleep 2, lock 3; the last case shows
    // the scheme is not checked.
    const Case cases[] = {
        {"pelzu://device/shutdown?deviceId=7", 7, 0},
        {"pelzu://device/REBOOT?deviceId=1", 1, 1},
        {"pelzu://device/sleep?deviceId=3", 3, 2},
        {"otherscheme://device/lock?deviceId=7", 7, 3},
    };
    start();
    // How many datagrams earlier cases have checked; each case must add exactly one.
    size_t seen = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        deepLinks->deliver(QString::fromLatin1(c.link));
        EXPECT_EQ(selectedId(), c.device);
        std::vector<QJsonObject> sent;
        // Polls in 50 ms windows until a datagram beyond the `seen` ones arrives.
        ASSERT_TRUE(runUntil([&] { return (sent = commandsSent(50)).size() > seen; }));
        ASSERT_EQ(sent.size(), seen + 1);
        EXPECT_EQ(sent[seen].value(QStringLiteral("MacAddress")).toString(),
                  QStringLiteral("AA:BB:CC:DD:EE:%1").arg(c.device, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(sent[seen].value(QStringLiteral("Command")).toInt(-1), c.command);
        ++seen;
    }
    EXPECT_TRUE(wakes.empty());
}

TEST_F(UriSchemeCubitTest, LinksWithoutDeviceHostOrIdAreIgnored)
{
    start();
    // No id, a host other than device, and a parameter other than deviceId.
    for (const char *link : {"pelzu://device/lock", "pelzu://folder/lock?deviceId=3", "pelzu://device/lock?id=3"}) {
        SCOPED_TRACE(link);
        deepLinks->deliver(QString::fromLatin1(link));
    }
    EXPECT_TRUE(commandsSent(150).empty());
    EXPECT_EQ(selectedId(), 1);
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(states.empty());
}

TEST_F(UriSchemeCubitTest, UnknownDeviceShowsAnErrorUntilItsAlertCloses)
{
    start();
    // Device 7 is the last stored one, so the second link below names a device that no longer
    // exists.
    testsupport::waitForTask(deviceCubit->deleteDevice(*deviceCubit->state().devices.last())); // device 7
    ASSERT_EQ(deviceCubit->state().devices.size(), 2);

    // "03" is not how 3 is written; 7 is gone.
    for (const char *link : {"pelzu://device/lock?deviceId=03", "pelzu://device/wake-up?deviceId=7"}) {
        SCOPED_TRACE(link);
        // Cleared each round so each link is held to exactly one alert and one state.
        alerts.clear();
        states.clear();
        deepLinks->deliver(QString::fromLatin1(link));

        ASSERT_EQ(alerts.size(), 1u);
        // Null when the alert is of another kind.
        const auto *error = alerts[0].as<ErrorAlertState>();
        ASSERT_NE(error, nullptr) << "shown red";
        EXPECT_EQ(error->message, QStringLiteral("Kein Gerät gefunden")) << "in the cubit's language";
        ASSERT_EQ(states.size(), 1u);
        EXPECT_TRUE(states[0].is<UriSchemeNoDeviceFound>());
        EXPECT_EQ(selectedId(), 1);

        // Closing the alert returns the cubit to the plain state, the second recorded one.
        error->onClose();
        ASSERT_EQ(states.size(), 2u);
        EXPECT_TRUE(states[1].is<UriSchemeState>() && !states[1].is<UriSchemeNoDeviceFound>());
    }
    EXPECT_TRUE(commandsSent(100).empty());
    EXPECT_TRUE(wakes.empty());
}

// No start(): the link is delivered before any cubit exists and must be taken up when the cubit is
// built. No state listener is attached here.
TEST_F(UriSchemeCubitTest, LinksFromBeforeTheCubitAreTakenAndDisposeStopsLaterOnes)
{
    deepLinks = std::make_shared<LinuxDeepLinks>();
    deepLinks->deliver(QStringLiteral("pelzu://device/select?deviceId=7")); // while the application starts
    cubit = std::make_unique<UriSchemeCubit>(localizations, *alertCubit, *deviceCubit, *commandsCubit, deepLinks);
    ASSERT_TRUE(runUntil([&] { return selectedId() == 7; }));

    cubit->dispose();
    deepLinks->deliver(QStringLiteral("pelzu://device/select?deviceId=3"));
    // Gives a link that dispose failed to stop the chance to run before the selection is checked.
    drainPostedEvents();
    EXPECT_EQ(selectedId(), 7);
}

} // namespace
