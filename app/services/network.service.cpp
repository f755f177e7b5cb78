#include "services/network.service.h"

#include "platform/channels/HostChannels.h"
#include "platform/channels/PingRequest.h"
#include "platform/engine/MethodChannel.h"
#include "platform/posix/SystemError.h"
#include "platform/posix/UniqueFd.h"
#include "types/channel-error.h"
#include "types/udp-send-error.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace app {

namespace {

namespace HostChannels = platform::channels::HostChannels;
using platform::engine::EncodableValue;
using platform::engine::MethodChannel;
using platform::engine::MethodResponse;
using platform::posix::systemError;
using platform::posix::UniqueFd;

void sendDatagram(const QHostAddress &address, quint16 port, const QByteArray &bytes)
{
    using Step = UdpSendError::Step;
    bool isIpv4 = false;
    const quint32 destination = address.toIPv4Address(&isIpv4);

    const UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
    if (socket.get() < 0)
        throw UdpSendError(Step::SocketSetupFailed, QStringLiteral("socket: ") + systemError(errno));
    const int on = 1;
    if (::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        throw UdpSendError(Step::SetSocketOptionsFailed, QStringLiteral("SO_REUSEADDR: ") + systemError(errno));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = 0;
    if (::bind(socket.get(), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
        throw UdpSendError(Step::SocketSetupFailed, QStringLiteral("bind: ") + systemError(errno));
    if (::setsockopt(socket.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        throw UdpSendError(Step::SetSocketOptionsFailed, QStringLiteral("SO_BROADCAST: ") + systemError(errno));

    // The socket is bound to the IPv4 wildcard, so only IPv4 destinations can be reached.
    if (!isIpv4)
        throw UdpSendError(Step::SendFailed, QStringLiteral("not an IPv4 address: ") + address.toString());
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = htonl(destination);
    remote.sin_port = htons(port);
    const ssize_t sent = ::sendto(socket.get(), bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr *>(&remote), sizeof remote);
    if (sent < 0)
        throw UdpSendError(Step::SendFailed, QStringLiteral("sendto: ") + systemError(errno));
    if (sent != bytes.size())
        throw UdpSendError(Step::SendFailed, QStringLiteral("short send: %1 of %2 bytes").arg(sent).arg(bytes.size()));
}

std::optional<double> roundTripOf(const MethodResponse &response)
{
    ChannelError::throwUnlessSuccess(response, HostChannels::ping);
    const EncodableValue &value = response.value;
    if (value.isNull())
        return std::nullopt;
    if (value.isNumber())
        return value.toDouble();
    // The host answers arguments it cannot use with a text, as a success.
    throw ChannelError(ChannelError::Kind::UnexpectedAnswer, HostChannels::ping, {}, value.toDebugString());
}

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
    const MethodResponse response = co_await channel.invokeMethod(HostChannels::pingMethod, arguments);
    co_return roundTripOf(response);
}

QCoro::Task<void> NetworkService::sendUdpPacket(QHostAddress address, QByteArray bytes)
{
    // One short call on a fresh socket; callers await it like the other requests.
    sendDatagram(address, powerCommandPort, bytes);
    co_return;
}

std::shared_ptr<DevicePinger> NetworkService::devicePinger(std::shared_ptr<NetworkService> network)
{
    return std::make_shared<NetworkServicePinger>(std::move(network));
}

} // namespace app
