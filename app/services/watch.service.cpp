#include "services/watch.service.h"

#include "platform/channels/HostChannels.h"
#include "platform/engine/MethodChannel.h"

namespace app {

WatchService::WatchService(platform::engine::BinaryMessenger *messenger)
    : _messenger(messenger)
{
}

QCoro::Task<void> WatchService::syncDevices()
{
    namespace HostChannels = platform::channels::HostChannels;
    const platform::engine::MethodChannel channel(_messenger, HostChannels::watch);
    // The answer, whatever it is, only tells that the host is done.
    const platform::engine::MethodResponse response = co_await channel.invokeMethod(HostChannels::syncDevicesMethod);
    Q_UNUSED(response);
}

} // namespace app
