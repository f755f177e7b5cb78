#include "HostHarness.h"

#include "host/GeneratedPluginRegistrant.h"
#include "host/PlatformPlugins.h"
#include "platform/channels/WakeOnLanRequest.h"
#include "platform/plugins/PluginClassNames.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/analytics/CrashReporting.h"
#include "platform/plugins/app_group_directory/AppGroupDirectory.h"
#include "platform/plugins/appearance/Appearance.h"
#include "platform/plugins/deep_links/LinuxDeepLinks.h"
#include "platform/plugins/file_picker/FilePicker.h"
#include "platform/plugins/haptics/Haptics.h"
#include "platform/plugins/storage_permission/StoragePermission.h"
#include "platform/plugins/store_review/StoreReview.h"
#include "platform/plugins/url_opener/UrlOpener.h"
#include "platform/plugins/widget_reload/WidgetReload.h"
#include "platform/plugins/wifi_info/WifiInfo.h"
#include "platform/widgetkit/WidgetHostMessage.h"

#include "support/Environment.h"
#include "support/OwnNetworkNamespace.h"
#include "support/TestNetwork.h"
#include "support/UdpCapture.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>

using namespace platform::engine;
using namespace std::chrono_literals;

namespace {

const QString pingChannel = QStringLiteral("pelzu/ping");
const QString wakeChannel = QStringLiteral("pelzu/wakeOnLan");
const QString controlCenterChannel = QStringLiteral("pelzu/controlCenter");
const QString watchChannel = QStringLiteral("pelzu/watch");
const QString unrecognised = QStringLiteral("iOS could not recognize the arguments of the method (ping)");

void expectUnavailable(const MethodResponse &response)
{
    ASSERT_EQ(response.kind, MethodResponse::Kind::Error) << response.value.toDebugString().toStdString();
    EXPECT_EQ(response.error.code, QStringLiteral("UNAVAILABLE"));
    EXPECT_FALSE(response.error.message.isEmpty());
    EXPECT_TRUE(response.error.details.isNull());
}

QByteArray magicPacketFor(const QByteArray &octets)
{
    QByteArray packet(6, char(0xFF));
    for (int i = 0; i < 16; ++i)
        packet += octets;
    return packet;
}

EncodableValue wakeArguments(const QString &ipAddress, const QString &macAddress, const EncodableValue &port)
{
    return EncodableMap{{"ipAddress", ipAddress}, {"macAddress", macAddress}, {"port", port}};
}

} // namespace

TEST(HostChannels, PingOfLoopbackAnswersTheRoundTripAsADouble)
{
    HostHarness host;
    // App sends an integer time-out; a double is taken as well.
    for (const EncodableValue &timeout : {EncodableValue(5000), EncodableValue(5000.0)}) {
        const MethodResponse response =
            host.call(pingChannel, "ping", EncodableMap{{"ipAddress", "127.0.0.1"}, {"timeout", timeout}});
        ASSERT_EQ(response.kind, MethodResponse::Kind::Success) << response.error.message.toStdString();
        ASSERT_TRUE(response.value.isDouble()) << response.value.toDebugString().toStdString();
        EXPECT_GE(response.value.toDouble(), 0.0);
        EXPECT_LT(response.value.toDouble(), 5000.0);
    }
}

TEST(HostChannels, PingOfASilentAddressFailsOnlyOnceTheTimeOutHasPassed)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    QString error;
    ASSERT_TRUE(testsupport::enterOwnNetworkNamespace(&error)) << error.toStdString();
    const auto network = testsupport::TestNetwork::create(41, false, &error);
    ASSERT_TRUE(network) << error.toStdString();

    HostHarness host;
    constexpr int timeoutMs = 400;
    QElapsedTimer clock;
    clock.start();
    const MethodResponse response = host.call(
        pingChannel, "ping", EncodableMap{{"ipAddress", network->address(77).toString()}, {"timeout", timeoutMs}});
    EXPECT_GE(clock.elapsed(), timeoutMs);
    expectUnavailable(response);
    EXPECT_TRUE(response.error.message.contains(QLatin1String("PlainPingErrorDomain")))
        << response.error.message.toStdString();
}

TEST(HostChannels, WakeSendsOneMagicPacketAndAnswersTrue)
{
    testsupport::UdpCapture capture;
    ASSERT_TRUE(capture.bind(QHostAddress::LocalHost));
    HostHarness host;

    const MethodResponse response =
        host.call(wakeChannel, "wakeOnLan", wakeArguments("127.0.0.1", "AA-BB-CC-DD-EE-FF", int(capture.port())));
    ASSERT_EQ(response.kind, MethodResponse::Kind::Success) << response.error.message.toStdString();
    EXPECT_EQ(response.value, EncodableValue(true));

    const auto &datagrams = capture.collect();
    ASSERT_EQ(datagrams.size(), 1);
    EXPECT_EQ(datagrams[0].data, magicPacketFor(QByteArray::fromHex("AABBCCDDEEFF")));
}

TEST(HostChannels, WakeWithAMacThatIsNoMacIsUnavailableAndSendsNothing)
{
    testsupport::UdpCapture capture;
    ASSERT_TRUE(capture.bind(QHostAddress::LocalHost));
    HostHarness host;

    for (const char *mac : {"AA:BB:CC:DD:EE", "AA:BB:CC:DD:EE:FF:00", "not a mac", ""}) {
        SCOPED_TRACE(mac);
        const MethodResponse response =
            host.call(wakeChannel, "wakeOnLan", wakeArguments("127.0.0.1", mac, int(capture.port())));
        expectUnavailable(response);
        EXPECT_TRUE(response.error.message.startsWith(QLatin1String("GenericError")))
            << response.error.message.toStdString();
    }
    EXPECT_TRUE(capture.collect(200).isEmpty());
}

TEST(HostChannels, WakeThatCannotBeSentIsUnavailableWithTheSocketError)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    QString error;
    ASSERT_TRUE(testsupport::enterOwnNetworkNamespace(&error)) << error.toStdString();
    HostHarness host;

    // This namespace has loopback only: a documentation address has no route.
    const MethodResponse response =
        host.call(wakeChannel, "wakeOnLan", wakeArguments("192.0.2.10", "AA:BB:CC:DD:EE:FF", 9));
    expectUnavailable(response);
    EXPECT_TRUE(response.error.message.startsWith(QLatin1String("UdpError.sendMagicPacketFailed")))
        << response.error.message.toStdString();
}

TEST(HostChannels, UnusableArgumentsAreAnsweredWithTheSameTextAndNothingIsSent)
{
    testsupport::UdpCapture capture;
    ASSERT_TRUE(capture.bind(QHostAddress::LocalHost));
    const int port = capture.port();
    HostHarness host;

    const EncodableMap textKeysAndANumberKey{{"ipAddress", "127.0.0.1"}, {"timeout", 1000}, {1, "x"}};
    const std::vector<std::pair<const char *, EncodableValue>> pings{
        {"null", EncodableValue()},
        {"a number", EncodableValue(3)},
        {"a list", EncodableList{"127.0.0.1", 1000}},
        {"a key that is no text", textKeysAndANumberKey},
        {"no ipAddress", EncodableMap{{"timeout", 1000}}},
        {"no timeout", EncodableMap{{"ipAddress", "127.0.0.1"}}},
        {"ipAddress a number", EncodableMap{{"ipAddress", 2130706433}, {"timeout", 1000}}},
        {"timeout a text", EncodableMap{{"ipAddress", "127.0.0.1"}, {"timeout", "1000"}}},
        {"timeout a bool", EncodableMap{{"ipAddress", "127.0.0.1"}, {"timeout", true}}},
    };
    for (const auto &[what, arguments] : pings) {
        SCOPED_TRACE(std::string("ping, ") + what);
        const MethodResponse response = host.call(pingChannel, "ping", arguments);
        EXPECT_EQ(response, MethodResponse::success(unrecognised));
    }

    const std::vector<std::pair<const char *, EncodableValue>> wakes{
        {"null", EncodableValue()},
        {"a text", EncodableValue("AA:BB:CC:DD:EE:FF")},
        {"port 70000", wakeArguments("127.0.0.1", "AA:BB:CC:DD:EE:FF", 70000)},
        {"port 65536", wakeArguments("127.0.0.1", "AA:BB:CC:DD:EE:FF", 65536)},
        {"port -1", wakeArguments("127.0.0.1", "AA:BB:CC:DD:EE:FF", -1)},
        {"port a text", wakeArguments("127.0.0.1", "AA:BB:CC:DD:EE:FF", QString::number(port))},
        {"port a double", wakeArguments("127.0.0.1", "AA:BB:CC:DD:EE:FF", double(port))},
        {"no macAddress", EncodableMap{{"ipAddress", "127.0.0.1"}, {"port", port}}},
        {"no ipAddress", EncodableMap{{"macAddress", "AA:BB:CC:DD:EE:FF"}, {"port", port}}},
        {"no port", EncodableMap{{"ipAddress", "127.0.0.1"}, {"macAddress", "AA:BB:CC:DD:EE:FF"}}},
        {"ipAddress a number",
         EncodableMap{{"ipAddress", 2130706433}, {"macAddress", "AA:BB:CC:DD:EE:FF"}, {"port", port}}},
        {"macAddress bytes",
         EncodableMap{{"ipAddress", "127.0.0.1"}, {"macAddress", QByteArray::fromHex("AABBCCDDEEFF")}, {"port", port}}},
    };
    for (const auto &[what, arguments] : wakes) {
        SCOPED_TRACE(std::string("wakeOnLan, ") + what);
        const MethodResponse response = host.call(wakeChannel, "wakeOnLan", arguments);
        EXPECT_EQ(response, MethodResponse::success(unrecognised));
    }
    EXPECT_TRUE(capture.collect(200).isEmpty());

    // The edges of the range are ports like any other.
    for (const int edge : {0, 65535}) {
        const auto request =
            platform::channels::WakeOnLanRequest::fromArguments(wakeArguments("127.0.0.1", "AA:BB:CC:DD:EE:FF", edge));
        ASSERT_TRUE(request);
        EXPECT_EQ(request->port, edge);
    }
}

TEST(HostChannels, UnknownMethodsAreNotImplemented)
{
    HostHarness host;
    const std::vector<std::pair<QString, QString>> calls{
        {pingChannel, "wakeOnLan"}, {pingChannel, "Ping"},
        {wakeChannel, "ping"},      {controlCenterChannel, "reloadAllTimelines"},
        {watchChannel, "sync"},     {QStringLiteral("pelzu/networkInfo"), "ping"},
    };
    for (const auto &[channel, method] : calls) {
        SCOPED_TRACE((channel + QLatin1Char(' ') + method).toStdString());
        const MethodResponse response =
            host.call(channel, method, EncodableMap{{"ipAddress", "127.0.0.1"}, {"timeout", 1000}});
        EXPECT_EQ(response.kind, MethodResponse::Kind::NotImplemented);
    }
    EXPECT_EQ(host.watchSyncs, 0);
}

TEST(HostChannels, SyncDevicesAndReloadAllControlsAnswerTrueWhateverTheArguments)
{
    HostHarness host;
    // A widget host of our own on the socket the host writes to.
    QLocalServer widgetHost;
    widgetHost.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(widgetHost.listen(platform::widgetkit::WidgetHostSocket::path(host.runtimeDirectory.path())))
        << widgetHost.errorString().toStdString();
    QByteArray received;
    QObject::connect(&widgetHost, &QLocalServer::newConnection, &widgetHost, [&] {
        while (QLocalSocket *connection = widgetHost.nextPendingConnection()) {
            QObject::connect(connection, &QLocalSocket::readyRead, connection,
                             [&received, connection] { received += connection->readAll(); });
        }
    });

    const std::vector<EncodableValue> arguments{EncodableValue(), EncodableValue(12), EncodableValue(2.5),
                                                EncodableMap{{"devices", EncodableList{}}}, EncodableValue("x")};
    for (const EncodableValue &argument : arguments) {
        SCOPED_TRACE(argument.toDebugString().toStdString());
        EXPECT_EQ(host.call(watchChannel, "syncDevices", argument), MethodResponse::success(true));
        EXPECT_EQ(host.call(controlCenterChannel, "reloadAllControls", argument), MethodResponse::success(true));
    }
    EXPECT_EQ(host.watchSyncs, int(arguments.size()));
    const QByteArray expected = platform::widgetkit::encode(platform::widgetkit::WidgetHostMessage::reloadAllControls)
                                    .repeated(qsizetype(arguments.size()));
    EXPECT_TRUE(testsupport::runUntil([&] { return received.size() >= expected.size(); }, 5s));
    EXPECT_EQ(received, expected);

    // With no widget host running the request is dropped and the answer is the same.
    widgetHost.close();
    EXPECT_EQ(host.call(controlCenterChannel, "reloadAllControls"), MethodResponse::success(true));
}

TEST(HostChannels, PluginsAreRegisteredInOrderOnceTheChannelsExist)
{
    Engine engine;
    // Stand in for App's own lookups: a fake registered first keeps its key.
    class FakeWifiInfo final : public platform::plugins::WifiInfo
    {
    public:
        QCoro::Task<platform::plugins::WifiInfoResult> query() override
        {
            co_return platform::plugins::WifiAddresses{};
        }
    };
    const auto fake = std::make_shared<FakeWifiInfo>();
    ASSERT_TRUE(engine.pluginRegistry().registerPlugin<platform::plugins::WifiInfo>(
        QString(platform::plugins::PluginClassNames::wifiInfo), fake));

    // The registry warns about the taken key at the moment the registrant reaches
    // it: by then all five channels must have their handlers.
    static BinaryMessenger *hostEnd = nullptr;
    static QStringList channelsWhenReached;
    static bool reached = false;
    hostEnd = &engine.hostMessenger();
    channelsWhenReached.clear();
    reached = false;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            if (!text.contains(QLatin1String("WifiInfoPlugin")))
                return;
            reached = true;
            for (const char *channel :
                 {"pelzu/ping", "pelzu/wakeOnLan", "pelzu/networkInfo", "pelzu/controlCenter", "pelzu/watch"})
                if (hostEnd->hasMessageHandler(QLatin1String(channel)))
                    channelsWhenReached.append(QLatin1String(channel));
        });
    // As main does before the engine starts: every Linux implementation installed.
    host::installLinuxPlugins(std::make_shared<platform::plugins::LinuxDeepLinks>());
    host::AppDelegate delegate({{}, {}, platform::widgetkit::WidgetReloadClient(QStringLiteral("/nonexistent"))});
    delegate.didInitializeImplicitEngine(engine);
    qInstallMessageHandler(previous);

    ASSERT_TRUE(reached) << "the registrant never reached the Wi-Fi plugin's key";
    EXPECT_EQ(channelsWhenReached.size(), 5) << channelsWhenReached.join(u' ').toStdString();

    const QStringList expectedOrder{
        "DeepLinksPlugin",         "ConnectivityPlugin", "DeviceInfoPlugin",    "ExternalStoragePathsPlugin",
        "FilePickerPlugin",        "AnalyticsPlugin",    "AnalyticsCorePlugin", "CrashReportingPlugin",
        "AppGroupDirectoryPlugin", "SplashScreenPlugin", "WidgetReloadPlugin",  "StoreReviewPlugin",
        "WifiInfoPlugin",          "PackageInfoPlugin",  "PermissionsPlugin",   "SqlitePlugin",
        "UrlOpenerPlugin"};
    EXPECT_EQ(host::GeneratedPluginRegistrant::pluginClassNames(), expectedOrder);
    // The fake went in first; the other sixteen follow in their order, then the engine's two services.
    QStringList registered = engine.pluginRegistry().pluginKeys();
    ASSERT_EQ(registered.size(), 19);
    EXPECT_EQ(registered.takeFirst(), QStringLiteral("WifiInfoPlugin"));
    QStringList rest = expectedOrder;
    rest.removeOne(QStringLiteral("WifiInfoPlugin"));
    rest << QStringLiteral("HapticFeedback") << QStringLiteral("PlatformBrightness");
    EXPECT_EQ(registered, rest);

    const PluginRegistry &registry = engine.pluginRegistry();
    EXPECT_EQ(registry.plugin<platform::plugins::WifiInfo>(QStringLiteral("WifiInfoPlugin")), fake);
    EXPECT_EQ(registry.plugin<platform::plugins::AppGroupDirectory>(QStringLiteral("AppGroupDirectoryPlugin")),
              platform::plugins::AppGroupDirectory::instance());
    EXPECT_EQ(registry.plugin<platform::plugins::UrlOpener>(QStringLiteral("UrlOpenerPlugin")),
              platform::plugins::UrlOpener::instance());
    EXPECT_EQ(registry.plugin<platform::plugins::StoreReview>(QStringLiteral("StoreReviewPlugin")),
              platform::plugins::StoreReview::instance());
    EXPECT_EQ(registry.plugin<platform::plugins::StoragePermission>(QStringLiteral("PermissionsPlugin")),
              platform::plugins::StoragePermission::instance());
    EXPECT_EQ(registry.plugin<platform::plugins::DeepLinks>(QStringLiteral("DeepLinksPlugin")),
              platform::plugins::DeepLinks::instance());
    EXPECT_EQ(registry.plugin<platform::plugins::Analytics>(QStringLiteral("AnalyticsPlugin")),
              platform::plugins::Analytics::instance());
    EXPECT_EQ(registry.plugin<platform::plugins::CrashReporting>(QStringLiteral("CrashReportingPlugin")),
              platform::plugins::CrashReporting::instance());
    EXPECT_EQ(registry.plugin<platform::plugins::WidgetReload>(QStringLiteral("WidgetReloadPlugin")),
              platform::plugins::WidgetReload::instance());
    EXPECT_NE(registry.plugin<platform::plugins::FilePicker>(QStringLiteral("FilePickerPlugin")), nullptr);
    EXPECT_EQ(registry.plugin<platform::plugins::Haptics>(QStringLiteral("HapticFeedback")),
              platform::plugins::Haptics::instance());
    EXPECT_NE(registry.plugin<platform::plugins::Appearance>(QStringLiteral("PlatformBrightness")), nullptr);
    // Roles Linux has nothing for hold a registrar and nothing else.
    EXPECT_TRUE(registry.hasPlugin(QStringLiteral("SplashScreenPlugin")));
    EXPECT_EQ(registry.plugin<platform::plugins::WifiInfo>(QStringLiteral("SplashScreenPlugin")), nullptr);
}
