#include "host/NetworkPathStreamHandler.h"

#include "platform/channels/HostChannels.h"

namespace host {

using platform::engine::EncodableValue;
using platform::engine::EventSink;
using platform::engine::MethodError;
using platform::netpath::NetworkPath;
using platform::netpath::NetworkPathMonitor;

NetworkPathStreamHandler::~NetworkPathStreamHandler()
{
    if (monitor)
        monitor->cancel();
}

std::optional<MethodError> NetworkPathStreamHandler::onListen(const EncodableValue &, const EventSink &events)
{
    if (monitor)
        monitor->cancel();
    monitor = std::make_unique<NetworkPathMonitor>();
    // The monitor reports from the event loop of this (the main) thread, so the
    // sink is only ever used here.
    monitor->setPathUpdateHandler([events](const NetworkPath &path) { pathUpdateHandler(path, events); });
    if (const auto failure = monitor->start()) {
        // Without netlink no update would ever come: say so rather than stay silent.
        monitor.reset();
        return MethodError{QString(platform::channels::HostChannels::unavailableCode),
                           QStringLiteral("network path monitor: ") + failure->reason, EncodableValue()};
    }
    return std::nullopt;
}

std::optional<MethodError> NetworkPathStreamHandler::onCancel(const EncodableValue &)
{
    if (monitor)
        monitor->cancel();
    monitor.reset();
    return std::nullopt;
}

void NetworkPathStreamHandler::pathUpdateHandler(const NetworkPath &path, const EventSink &events)
{
    events.success(path.usesInterfaceType(platform::netpath::InterfaceType::other));
}

} // namespace host
