#include "types/device.h"

#include "helpers/host-resolver.helper.h"
#include "helpers/ip-address.helper.h"
#include "platform/coro/StartDetached.h"
#include "types/domain-regex.h"

#include <QBasicTimer>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimerEvent>

#include <cmath>
#include <deque>
#include <limits>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcAwakeStatus, "pelzu.device.awake")

namespace app {

namespace {

// What a device made without a network reaches it with: no pinger, and the
// system resolver, which keeps no state and so is shared by all of them.
DeviceNetwork withoutPinger()
{
    static const std::shared_ptr<HostResolver> system = std::make_shared<SystemHostResolver>();
    return DeviceNetwork{nullptr, system};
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

QCoro::Task<> runAwakeStatusCheck(std::shared_ptr<Device::AwakeState> state, std::shared_ptr<DevicePinger> pinger,
                                  QHostAddress address)
{
    DeviceAwakeStatus result;
    if (pinger) {
        try {
            const std::optional<double> roundTrip = co_await pinger->ping(address, Device::awakeStatusTimeoutInMs);
            if (const auto latency = latencyOf(roundTrip))
                result = DeviceAwakeStatus{DeviceAwakeStatusEnum::AWAKE, latency};
        } catch (const std::runtime_error &error) {
            // A failed or timed-out ping (ChannelError from the host) only means the device is not awake.
            qCDebug(lcAwakeStatus) << "ping of" << address.toString() << "failed:" << error.what();
        } catch (...) {
            // Not a ping's failure but a fault: the check still ends, so the next one may
            // start and listeners leave PENDING; the starter logs the fault.
            state->pingPending = false;
            state->awakeStatusSubject.add(result);
            throw;
        }
    }
    state->pingPending = false;
    state->awakeStatusSubject.add(result);
}

// The checks asked for in one go (a round over every device) start a slice at a
// time, one slice per turn of the event loop, so the host's side of the pings and
// their answers never hold the UI thread for long. The first slice of a turn
// starts at once; the queue keeps, per waiting check, only what its ping needs.
// UI thread only; one per application, deleted with it.
class AwakeCheckQueue final : public QObject
{
public:
    static void start(std::shared_ptr<Device::AwakeState> state, std::shared_ptr<DevicePinger> pinger,
                      QHostAddress address)
    {
        QPointer<AwakeCheckQueue> &queue = instance();
        if (!queue) {
            if (!QCoreApplication::instance()) {
                // No event loop to spread the checks over.
                platform::coro::startDetached(
                    runAwakeStatusCheck(std::move(state), std::move(pinger), std::move(address)), nullptr,
                    lcAwakeStatus);
                return;
            }
            queue = new AwakeCheckQueue(QCoreApplication::instance());
        }
        queue->add(Waiting{std::move(state), std::move(pinger), std::move(address)});
    }

    static qsizetype waiting()
    {
        const QPointer<AwakeCheckQueue> &queue = instance();
        return queue ? qsizetype(queue->_waiting.size()) : 0;
    }

private:
    static QPointer<AwakeCheckQueue> &instance()
    {
        static QPointer<AwakeCheckQueue> queue;
        return queue;
    }

    struct Waiting
    {
        std::shared_ptr<Device::AwakeState> state;
        std::shared_ptr<DevicePinger> pinger;
        QHostAddress address;
    };

    using QObject::QObject;

    void add(Waiting check)
    {
        if (_waiting.empty() && _startedThisTurn < Device::checksStartedPerTurn) {
            ++_startedThisTurn;
            platform::coro::startDetached(
                runAwakeStatusCheck(std::move(check.state), std::move(check.pinger), std::move(check.address)), nullptr,
                lcAwakeStatus);
        } else {
            _waiting.push_back(std::move(check));
        }
        // The next turn counts afresh and takes the next slice.
        if (!_turn.isActive())
            _turn.start(0, this);
    }

    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() != _turn.timerId())
            return QObject::timerEvent(event);
        _startedThisTurn = 0;
        while (!_waiting.empty() && _startedThisTurn < Device::checksStartedPerTurn) {
            Waiting check = std::move(_waiting.front());
            _waiting.pop_front();
            ++_startedThisTurn;
            platform::coro::startDetached(
                runAwakeStatusCheck(std::move(check.state), std::move(check.pinger), std::move(check.address)), nullptr,
                lcAwakeStatus);
        }
        if (_startedThisTurn == 0)
            _turn.stop();
    }

    std::deque<Waiting> _waiting;
    int _startedThisTurn = 0;
    QBasicTimer _turn;
};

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
    , _network(network ? std::move(*network) : withoutPinger())
    , _state(std::make_shared<AwakeState>())
{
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

qsizetype Device::awakeChecksWaitingToStart()
{
    return AwakeCheckQueue::waiting();
}

void Device::updateAwakeStatus()
{
    if (_state->pingPending)
        return;
    _state->pingPending = true;
    _state->awakeStatusSubject.add(DeviceAwakeStatus{DeviceAwakeStatusEnum::PENDING, std::nullopt});
    // Runs on by itself; the state it holds keeps the stream alive until it ends.
    AwakeCheckQueue::start(_state, _network.pinger, _pingAddress);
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
