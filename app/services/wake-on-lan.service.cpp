/*
 * Sends wake requests to the host over the wakeOnLan method channel. The port is checked locally,
 * the address, MAC text and port are packed into the request arguments, and only a success answer
 * holding boolean true counts as done.
 */
#include "services/wake-on-lan.service.h"

#include "platform/channels/HostChannels.h"
#include "platform/channels/WakeOnLanRequest.h"
#include "platform/engine/MethodChannel.h"
#include "types/channel-error.h"

#include <limits>

namespace app {

namespace HostChannels = platform::channels::HostChannels;
using platform::engine::MethodChannel;
using platform::engine::MethodResponse;

WakeOnLanService::WakeOnLanService(platform::engine::BinaryMessenger *messenger)
    : _messenger(messenger)
{
}

QCoro::Task<void> WakeOnLanService::wake(QHostAddress address, MacAddress macAddress, int port)
{
    // An imported row can hold any integer; the host would refuse it anyway.
    if (port < 0 || port > std::numeric_limits<quint16>::max())
        throw ChannelError(ChannelError::Kind::InvalidRequest, HostChannels::wakeOnLan, {},
                           QStringLiteral("port %1 is out of range").arg(port));
    // After the check, quint16(port) cannot truncate: 65536, for example, has already thrown.
    const platform::channels::WakeOnLanRequest request{address.toString(), macAddress.id, quint16(port)};
    const MethodChannel channel(_messenger, HostChannels::wakeOnLan);
    const MethodResponse response = co_await channel.invokeMethod(HostChannels::wakeOnLanMethod, request.toArguments());
    ChannelError::throwUnlessSuccess(response, HostChannels::wakeOnLan);
    // The error kinds have already thrown above; a success holding false, text, null or anything
    // else becomes UnexpectedAnswer carrying the value's debug text.
    if (!response.value.isBool() || !response.value.toBool())
        throw ChannelError(ChannelError::Kind::UnexpectedAnswer, HostChannels::wakeOnLan, {},
                           response.value.toDebugString());
}

} // namespace app
