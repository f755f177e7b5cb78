/*
 * Carries the device core's pings and power-command datagrams. A ping goes to the host as a method
 * call over the engine's messenger, and roundTripOf turns the response into a round-trip time or
 * none, throwing ChannelError for anything else. A power command bypasses the host: sendDatagram
 * hands the bytes to a POSIX helper and turns each failed step into a UdpSendError.
 * NetworkServicePinger serves a shared NetworkService as a DevicePinger by forwarding its ping.
 */
#include "services/network.service.h"

#include "platform/channels/HostChannels.h"
#include "platform/channels/PingRequest.h"
#include "platform/engine/MethodChannel.h"
#include "platform/posix/SystemError.h"
#include "platform/posix/UdpDatagram.h"
#include "types/channel-error.h"
#include "types/udp-send-error.h"

#include <arpa/inet.h>

namespace app {

namespace {

namespace HostChannels = platform::channels::HostChannels;
using platform::engine::EncodableValue;
using platform::engine::MethodChannel;
using platform::engine::MethodResponse;
using platform::posix::systemError;

void sendDatagram(const QHostAddress &address, quint16 port, const QByteArray &bytes)
{
    using Step = UdpSendError::Step;
    bool isIpv4 = false;
    // toIPv4Address gives the address in host byte order, hence the htonl before the POSIX call;
    // an IPv6 or null address throws before any socket exists.
    const quint32 destination = address.toIPv4Address(&isIpv4);
    if (!isIpv4)
        throw UdpSendError(Step::SendFailed, QStringLiteral("not an IPv4 address: ") + address.toString());
    // An unbound socket is given the IPv4 wildcard address and a port of the
    // system's choosing at its send, as binding it to 0.0.0.0 port 0 would.
    const auto failure = platform::posix::sendIpv4Datagram(htonl(destination), port, bytes);
    if (!failure)
        return;
    using Failed = platform::posix::DatagramFailure::Step;
    // Each step the helper reports maps to one UdpSendError step, with the system's text for the
    // saved errno appended after the name of the call that failed.
    switch (failure->step) {
    case Failed::Socket:
        throw UdpSendError(Step::SocketSetupFailed, QStringLiteral("socket: ") + systemError(failure->error));
    case Failed::Broadcast:
        throw UdpSendError(Step::SetSocketOptionsFailed,
                           QStringLiteral("SO_BROADCAST: ") + systemError(failure->error));
    case Failed::Send:
        throw UdpSendError(Step::SendFailed, QStringLiteral("sendto: ") + systemError(failure->error));
    }
}

std::optional<double> roundTripOf(const MethodResponse &response)
{
    // Error, not-implemented, no-handler and malformed responses throw here, before the value is
    // looked at.
    ChannelError::throwUnlessSuccess(response, HostChannels::ping);
    const EncodableValue &value = response.value;
    if (value.isNull())
        return std::nullopt;
    // An integer answer counts as well as a double; both come back as double milliseconds.
    if (value.isNumber())
        return value.toDouble();
    // The host answers arguments it cannot use with a text, as a success.
    throw ChannelError(ChannelError::Kind::UnexpectedAnswer, HostChannels::ping, {}, value.toDebugString());
}

// Holding the service by shared_ptr keeps it alive for as long as any device holds this pinger.
class NetworkServicePinger final : public DevicePinger
{
public:
    explicit NetworkServicePinger(std::shared_ptr<NetworkService> network)
        : _network(std::move(network))
    {
    }

    QCoro::Task<std::optional<double>> ping(QHostAddress address, int timeoutInMs) override
    {
        return _network->ping(std::move(address), timeoutInMs);
    }

private:
    std::shared_ptr<NetworkService> _network;
};

} // namespace

NetworkService::NetworkService(platform::engine::BinaryMessenger *messenger)
    : _messenger(messenger)
{
}

QCoro::Task<std::optional<double>> NetworkService::ping(QHostAddress address, int timeoutInMs)
{
    const MethodChannel channel(_messenger, HostChannels::ping);
    // A whole number of milliseconds goes out as an integer.
    const EncodableValue arguments =
        platform::channels::PingRequest{address.toString(), double(timeoutInMs)}.toArguments();
    // Suspends until the host answers; roundTripOf then turns the response into a result or an
    // exception.
    const MethodResponse response = co_await channel.invokeMethod(HostChannels::pingMethod, arguments);
    co_return roundTripOf(response);
}

QCoro::Task<void> NetworkService::sendUdpPacket(QHostAddress address, QByteArray bytes)
{
    // One short call on a fresh socket; callers await it like the other requests.
    sendDatagram(address, powerCommandPort, bytes);
    // A UdpSendError from sendDatagram leaves through the task, so it reaches the caller when the
    // task is awaited.
    co_return;
}

std::shared_ptr<DevicePinger> NetworkService::devicePinger(std::shared_ptr<NetworkService> network)
{
    return std::make_shared<NetworkServicePinger>(std::move(network));
}

} // namespace app
