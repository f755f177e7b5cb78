#include "types/device.h"

#include "helpers/host-resolver.helper.h"
#include "helpers/ip-address.helper.h"
#include "types/domain-regex.h"

#include <QLoggingCategory>

#include <cmath>
#include <limits>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcAwakeStatus, "pelzu.device.awake")

namespace app {

namespace {

// UI thread only.
DeviceNetwork &processNetwork()
{
    static DeviceNetwork network{nullptr, std::make_shared<SystemHostResolver>()};
    return network;
}

// The latency of an answer, or none when it carries no usable number.
std::optional<int> latencyOf(std::optional<double> roundTrip)
{
    if (!roundTrip || !std::isfinite(*roundTrip))
        return std::nullopt;
    const double truncated = std::trunc(*roundTrip);
    if (truncated < double(std::numeric_limits<int>::min()) || truncated > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(truncated);
}

} // namespace

Device::Device(QString name, QString ipAddress, MacAddress macAddress, int port, QHostAddress pingAddress,
               std::optional<qint64> id, std::optional<qint64> groupId, std::optional<DeviceNetwork> network)
    : _id(id)
    , _name(std::move(name))
    , _ipAddress(std::move(ipAddress))
    , _pingAddress(std::move(pingAddress))
    , _macAddress(std::move(macAddress))
    , _port(port)
    , _groupId(groupId)
    , _network(network ? std::move(*network) : processNetwork())
    , _state(std::make_shared<AwakeState>())
{
}

const DeviceNetwork &Device::defaultNetwork()
{
    return processNetwork();
}

void Device::setDefaultNetwork(DeviceNetwork network)
{
    processNetwork() = std::move(network);
}

QCoro::Task<QHostAddress> Device::ipAddress() const
{
    // Copies: the device may be gone before the lookup answers.
    return resolveWakeAddress(_ipAddress, _network.resolver);
}

QCoro::Task<QHostAddress> Device::resolveWakeAddress(QString text, std::shared_ptr<HostResolver> resolver)
{
    if (matchesDomainRegex(text)) {
        if (!resolver)
            throw AddressResolutionError(AddressResolutionError::unableToLookupPrefix + text);
        const QList<QHostAddress> addresses = co_await resolver->lookupIpv4(text);
        if (addresses.isEmpty())
            throw AddressResolutionError(AddressResolutionError::unableToLookupPrefix + text);
        co_return addresses.first();
    }
    const auto literal = IpAddressHelper::parse(text);
    if (!literal)
        throw AddressResolutionError(AddressResolutionError::unableToParse);
    co_return *literal;
}

void Device::updateAwakeStatus()
{
    if (_state->pingPending)
        return;
    _state->pingPending = true;
    _state->awakeStatusSubject.add(DeviceAwakeStatus{DeviceAwakeStatusEnum::PENDING, std::nullopt});
    // Runs on by itself; the state it holds keeps the stream alive until it ends.
    runAwakeStatusCheck(_state, _network.pinger, _pingAddress);
}

QCoro::Task<> Device::runAwakeStatusCheck(std::shared_ptr<AwakeState> state, std::shared_ptr<DevicePinger> pinger,
                                          QHostAddress address)
{
    DeviceAwakeStatus result;
    if (pinger) {
        try {
            const std::optional<double> roundTrip = co_await pinger->ping(address, awakeStatusTimeoutInMs);
            if (const auto latency = latencyOf(roundTrip))
                result = DeviceAwakeStatus{DeviceAwakeStatusEnum::AWAKE, latency};
        } catch (const std::runtime_error &error) {
            // A failed or timed-out ping (ChannelError from the host) only means the device is not awake.
            qCDebug(lcAwakeStatus) << "ping of" << address.toString() << "failed:" << error.what();
        }
    }
    state->pingPending = false;
    state->awakeStatusSubject.add(result);
}

QList<std::pair<QString, sqlite::Value>> Device::toMap() const
{
    const auto orNull = [](std::optional<qint64> value) { return value ? sqlite::Value(*value) : sqlite::Value(); };
    return {
        {QStringLiteral("id"), orNull(_id)},           {QStringLiteral("name"), _name},
        {QStringLiteral("ipAddress"), _ipAddress},     {QStringLiteral("macAddress"), _macAddress.id},
        {QStringLiteral("port"), qint64(_port)},       {QStringLiteral("pingAddress"), _pingAddress.toString()},
        {QStringLiteral("groupId"), orNull(_groupId)},
    };
}

} // namespace app
