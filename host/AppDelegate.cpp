/*
 * Launches App and serves the host side of its channels. didFinishLaunching activates the watch
 * session and then runs the engine. Once the engine is ready, didInitializeImplicitEngine
 * registers the channels. The ping and wake-on-LAN handlers check the method name and parse the
 * arguments, call the shared services and turn every service error into an answer carrying
 * unavailableCode. The control-center and watch handlers reach the Services through a shared
 * pointer captured in their lambdas, so they keep working after this delegate is gone.
 */
#include "host/AppDelegate.h"

#include "host/GeneratedPluginRegistrant.h"
#include "host/NetworkPathStreamHandler.h"
#include "host/PlatformPlugins.h"
#include "host/shared/MacAddress.h"
#include "host/shared/PingService.h"
#include "host/shared/UdpSocket.h"
#include "host/shared/WakeOnLanService.h"
#include "platform/channels/HostChannels.h"
#include "platform/channels/PingRequest.h"
#include "platform/channels/WakeOnLanRequest.h"
#include "platform/engine/EventChannel.h"
#include "platform/engine/MethodChannel.h"

#include <QLoggingCategory>

namespace host {

namespace {

// Used only to log control reloads that fail for a reason other than there being no widget host.
Q_LOGGING_CATEGORY(lcAppDelegate, "pelzu.host.delegate")

using platform::channels::HostChannels::unavailableCode;
using platform::channels::HostChannels::unrecognisedArgumentsText;
using platform::engine::EncodableValue;
using platform::engine::MethodCall;
using platform::engine::MethodResult;

// The error answer of the channels: the code callers branch on, a message for
// diagnosis, never details.
void answerUnavailable(const MethodResult &result, const QString &message)
{
    // The details slot is always an empty value, so callers get only the code and the text.
    result.error(QString(unavailableCode), message, EncodableValue());
}

// Gives one line such as "PingError(domain: D, code: 3): text", with the fields in the order the
// arguments are applied.
QString describe(const PingError &error)
{
    return QStringLiteral("PingError(domain: %1, code: %2): %3")
        .arg(error.domain)
        .arg(error.code)
        .arg(error.localizedDescription);
}

QString describe(const GenericError &error)
{
    return QStringLiteral("GenericError.error: ") + error.reason;
}

// Turns the error's kind into the camel-case name that follows "UdpError.", so a failed send reads
// "UdpError.sendMagicPacketFailed: reason".
QString describe(const UdpError &error)
{
    QLatin1StringView kind;
    switch (error.kind) {
    case UdpError::Kind::SocketSetupFailed:
        kind = QLatin1StringView("socketSetupFailed");
        break;
    case UdpError::Kind::SetSocketOptionsFailed:
        kind = QLatin1StringView("setSocketOptionsFailed");
        break;
    case UdpError::Kind::SendMagicPacketFailed:
        kind = QLatin1StringView("sendMagicPacketFailed");
        break;
    }
    return QStringLiteral("UdpError.%1: %2").arg(kind, error.reason);
}

} // namespace

// The Services are moved once into a const shared object; each handler lambda copies the pointer,
// not the Services.
AppDelegate::AppDelegate(Services services)
    : _services(std::make_shared<const Services>(std::move(services)))
{
}

std::optional<platform::engine::EngineError> AppDelegate::didFinishLaunching(platform::engine::Engine &engine,
                                                                             const QString &appLibrary)
{
    // Before App runs, so the session's first activation may push the device list
    // before App has asked for anything.
    if (_services->activateWatchSession)
        _services->activateWatchSession();
    // The engine's result is returned unchanged; this delegate is handed over as the
    // ImplicitEngineDelegate the engine reports to.
    return engine.run(appLibrary, *this);
}

void AppDelegate::didInitializeImplicitEngine(platform::engine::Engine &engine)
{
    // Runs the registration each time an engine reports itself initialized.
    registerChannels(engine);
}

void AppDelegate::registerChannels(platform::engine::Engine &engine) const
{
    namespace channels = platform::channels::HostChannels;
    using platform::engine::EventChannel;
    using platform::engine::MethodChannel;

    // Every channel and the plugins below share this one messenger of the application registrar.
    platform::engine::BinaryMessenger *messenger = engine.applicationRegistrar().messenger();

    // Static member functions need no capture, which is possible because the ping and wake-on-LAN
    // handlers use no Services.
    MethodChannel(messenger, QString(channels::ping)).setMethodCallHandler(&AppDelegate::handlePingCall);
    MethodChannel(messenger, QString(channels::wakeOnLan)).setMethodCallHandler(&AppDelegate::handleWakeOnLanCall);
    EventChannel(messenger, QString(channels::networkInfo))
        .setStreamHandler(std::make_shared<NetworkPathStreamHandler>());
    MethodChannel(messenger, QString(channels::controlCenter))
        .setMethodCallHandler([services = _services](const MethodCall &call, const MethodResult &result) {
            handleControlCenterCall(services->widgetReload, call, result);
        });
    MethodChannel(messenger, QString(channels::watch))
        .setMethodCallHandler([services = _services](const MethodCall &call, const MethodResult &result) {
            handleWatchCall(services->syncWatchDevices, call, result);
        });

    // Plugins and engine services are registered only after all five channels exist.
    GeneratedPluginRegistrant::registerWithRegistry(engine.pluginRegistry());
    registerEngineServices(engine.pluginRegistry());
}

void AppDelegate::handlePingCall(const MethodCall &call, const MethodResult &result)
{
    // Any method name other than the ping method is answered as not implemented.
    if (call.method != platform::channels::HostChannels::pingMethod) {
        result.notImplemented();
        return;
    }
    const auto request = platform::channels::PingRequest::fromArguments(call.arguments);
    if (!request) {
        // Arguments that cannot be parsed get a success answer carrying the unrecognised-arguments
        // text, not the unavailable error.
        result.success(unrecognisedArgumentsText());
        return;
    }
    // The timeout is divided by 1000, so 1500 becomes 1.5. The callback holds a copy of `result`,
    // so it can answer after this handler has returned.
    PingService::ping(request->ipAddress, request->timeout / 1000.0,
                      [result](std::optional<double> latency, std::optional<PingError> error) {
                          finishPingCall(latency, error, result);
                      });
}

void AppDelegate::finishPingCall(std::optional<double> latency, const std::optional<PingError> &error,
                                 const MethodResult &result)
{
    // An error wins over any latency that came with it.
    if (error) {
        answerUnavailable(result, describe(*error));
        return;
    }
    // With neither an error nor a latency, the answer is 0.0.
    result.success(latency.value_or(0.0));
}

void AppDelegate::handleWakeOnLanCall(const MethodCall &call, const MethodResult &result)
{
    if (call.method != platform::channels::HostChannels::wakeOnLanMethod) {
        result.notImplemented();
        return;
    }
    const auto request = platform::channels::WakeOnLanRequest::fromArguments(call.arguments);
    if (!request) {
        result.success(unrecognisedArgumentsText());
        return;
    }
    // magicPacket yields either a GenericError or the packet bytes; the error case returns before
    // the packet is read.
    const auto packet = WakeOnLanService::magicPacket(MacAddress(request->macAddress));
    if (const auto *error = std::get_if<GenericError>(&packet)) {
        answerUnavailable(result, describe(*error));
        return;
    }
    // An empty optional means the packet was sent.
    if (const auto error = UdpSocket::send(request->ipAddress, request->port, std::get<QByteArray>(packet))) {
        answerUnavailable(result, describe(*error));
        return;
    }
    result.success(true);
}

void AppDelegate::handleControlCenterCall(const platform::widgetkit::WidgetReloadClient &widgetReload,
                                          const MethodCall &call, const MethodResult &result)
{
    if (call.method != platform::channels::HostChannels::reloadAllControlsMethod) {
        result.notImplemented();
        return;
    }
    // Without a widget host there are no controls to refresh: nothing to report.
    widgetReload.post(platform::widgetkit::WidgetHostMessage::reloadAllControls,
                      [](std::optional<platform::widgetkit::WidgetReloadError> error) {
                          if (error && error->kind != platform::widgetkit::WidgetReloadError::Kind::noWidgetHost)
                              qCWarning(lcAppDelegate).noquote() << "control reload failed:" << error->reason;
                      });
    // True is answered whatever the reload's outcome; a failure only reaches the log.
    result.success(true);
}

void AppDelegate::handleWatchCall(const std::function<void()> &syncWatchDevices, const MethodCall &call,
                                  const MethodResult &result)
{
    if (call.method != platform::channels::HostChannels::syncDevicesMethod) {
        result.notImplemented();
        return;
    }
    // With no sync function set, nothing is pushed, yet the call is still answered true.
    if (syncWatchDevices)
        syncWatchDevices();
    result.success(true);
}

} // namespace host
