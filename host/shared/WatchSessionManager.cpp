#include "host/shared/WatchSessionManager.h"

#include "host/shared/JsonHelper.h"
#include "host/shared/PingService.h"
#include "host/shared/PowerCommandData.h"
#include "host/shared/UdpSocket.h"
#include "host/shared/WakeOnLanService.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <limits>
#include <utility>
#include <vector>

namespace host {

using platform::channels::WatchAction;
using platform::channels::WatchApplicationContext;
using platform::channels::WatchDeviceEntry;
using platform::channels::WatchRequest;
using platform::channels::WatchStatusesReply;
using platform::channels::WatchStatusReply;
using platform::channels::WatchSuccessReply;
using platform::engine::EncodableMap;
using platform::watchconnectivity::ActivationState;
using platform::watchconnectivity::SessionError;

namespace {

const EncodableMap &emptyMap()
{
    static const EncodableMap empty;
    return empty;
}

// Enough for a few requests that wait on the resolver at once.
constexpr int maxWorkers = 4;

EncodableMap successReply(bool success)
{
    return WatchSuccessReply{success}.encode();
}

} // namespace

// One "statuses" request: the map filled by the pings as they end, and the one reply.
struct WatchSessionManager::StatusRound
{
    ReplyHandler reply;
    qsizetype deviceCount = 0;
    WatchStatusesReply statuses;
    bool replied = false;
    // Ended once the reply has gone: their results would never be sent.
    std::vector<std::weak_ptr<PingService>> pings;
};

WatchSessionManager &WatchSessionManager::shared()
{
    static QPointer<WatchSessionManager> instance;
    if (!instance) {
        Q_ASSERT(QCoreApplication::instance());
        instance =
            new WatchSessionManager(std::make_unique<PhoneSideSession>(), Timeouts{}, QCoreApplication::instance());
    }
    return *instance;
}

WatchSessionManager::WatchSessionManager(std::unique_ptr<PhoneSideSession> session, Timeouts timeouts, QObject *parent)
    : QObject(parent)
    , _session(std::move(session))
    , _timeouts(timeouts)
{
    Q_ASSERT(_session);
    _workers.setMaxThreadCount(maxWorkers);
}

WatchSessionManager::~WatchSessionManager()
{
    // Work still running posts to this object; afterwards _waiting tells those watches
    // that no reply will come.
    _workers.waitForDone();
    if (_session->delegate() == this)
        _session->setDelegate(nullptr);
}

void WatchSessionManager::activateSession()
{
    _session->setDelegate(this);
    _session->activate();
}

void WatchSessionManager::syncDevices()
{
    if (!PhoneSideSession::isSupported() || _session->activationState() != ActivationState::Activated)
        return;
    if (const PhoneSideSession::Pairing watch = _session->pairing(); !watch.paired || !watch.watchAppInstalled)
        return;
    const std::optional<WatchApplicationContext> payload = devicesPayload();
    if (!payload)
        return;
    // A refused push is retried by the next activation or sync.
    (void)_session->updateApplicationContext(payload->encode());
}

std::optional<WatchApplicationContext> WatchSessionManager::devicesPayload() const
{
    const DeviceStoreResult<QList<Device>> devices = DeviceService::getDevices();
    if (!devices)
        return std::nullopt;
    WatchApplicationContext context;
    context.devices.reserve(devices.value().size());
    for (const Device &device : devices.value())
        context.devices.append(WatchDeviceEntry{device.id, device.name, device.macAddress.id});
    return context;
}

void WatchSessionManager::handleMessage(const EncodableMap &message, const ReplyHandler &reply)
{
    const std::optional<WatchRequest> request = WatchRequest::parse(message);
    if (!request) {
        reply(emptyMap());
        return;
    }
    const std::optional<WatchAction> action = request->kind();
    if (action == WatchAction::devices) {
        inBackground(reply, [this]() -> Step {
            // An empty map, which the watch ignores, when the list cannot be read.
            const std::optional<WatchApplicationContext> payload = devicesPayload();
            return [payload = payload ? payload->encode() : EncodableMap{}](const ReplyHandler &answer) {
                answer(payload);
            };
        });
        return;
    }
    if (action == WatchAction::statuses) {
        fetchStatuses(reply);
        return;
    }

    if (!request->deviceId) {
        reply(successReply(false));
        return;
    }
    const std::int64_t id = *request->deviceId;
    const int code = commandCode(request->action);
    inBackground(reply, [this, action, id, code]() -> Step {
        // A device that cannot be read is as good as none.
        const DeviceStoreResult<std::optional<Device>> found = DeviceService::getDevice(id);
        if (!found || !found.value())
            return [](const ReplyHandler &answer) { answer(successReply(false)); };
        const Device &device = *found.value();
        if (action == WatchAction::status)
            return [this, device](const ReplyHandler &answer) { pingDevice(device, answer); };
        bool success = false;
        if (action == WatchAction::wake)
            success = wake(device);
        else if (code != noCommand)
            success = sendPowerCommand(code, device);
        return [success](const ReplyHandler &answer) { answer(successReply(success)); };
    });
}

void WatchSessionManager::inBackground(const ReplyHandler &reply, std::function<Step()> work)
{
    const quint64 ticket = ++_lastTicket;
    _waiting.emplace(ticket, reply);
    _workers.start([this, ticket, work = std::move(work)] {
        Step step = work();
        QMetaObject::invokeMethod(
            this,
            [this, ticket, step = std::move(step)] {
                auto waiting = _waiting.extract(ticket);
                if (!waiting.empty())
                    step(waiting.mapped());
            },
            Qt::QueuedConnection);
    });
}

int WatchSessionManager::commandCode(const QString &action)
{
    const std::optional<WatchAction> kind = platform::channels::watchActionFromText(action);
    const auto command = kind ? platform::channels::watchActionCommand(*kind) : std::nullopt;
    return command ? int(*command) : noCommand;
}

bool WatchSessionManager::wake(const Device &device)
{
    if (device.port < 0 || device.port > std::numeric_limits<std::uint16_t>::max())
        return false;
    const std::optional<QString> address = device.ipAddress();
    if (!address)
        return false;
    const auto packet = WakeOnLanService::magicPacket(device.macAddress);
    if (!std::holds_alternative<QByteArray>(packet))
        return false;
    return !UdpSocket::send(*address, std::uint16_t(device.port), std::get<QByteArray>(packet));
}

bool WatchSessionManager::sendPowerCommand(int code, const Device &device)
{
    const std::optional<QString> address = device.ipAddress();
    if (!address)
        return false;
    const QByteArray json = JsonHelper::encode(PowerCommandData{device.macAddress.id, code});
    if (json.isEmpty())
        return false;
    return !UdpSocket::send(*address, powerCommandPort, json);
}

void WatchSessionManager::pingDevice(const Device &device, const ReplyHandler &reply)
{
    PingService::ping(device.pingAddress, _timeouts.statusPing,
                      [reply](std::optional<double>, std::optional<PingError> error) { replyStatus(reply, !error); });
}

void WatchSessionManager::replyStatus(const ReplyHandler &reply, bool isAwake)
{
    reply(WatchStatusReply{isAwake}.encode());
}

void WatchSessionManager::fetchStatuses(const ReplyHandler &reply)
{
    // The deadline counts from the request's receipt: reading a long list and
    // starting its pings take time the watch is already waiting through.
    auto round = std::make_shared<StatusRound>();
    round->reply = reply;
    // Precise: a coarse timer of three seconds may fire 150 ms early or late.
    QTimer::singleShot(_timeouts.statusesReply, Qt::PreciseTimer, this, [round] { replyStatusesOnce(*round); });
    inBackground(reply, [this, round]() -> Step {
        DeviceStoreResult<QList<Device>> read = DeviceService::getDevices();
        // Unreadable counts as no devices: the reply is then {"statuses": {}}.
        QList<Device> devices = read ? std::move(read).value() : QList<Device>{};
        return [this, round, devices = std::move(devices)](const ReplyHandler &) { pingAllDevices(devices, round); };
    });
}

void WatchSessionManager::pingAllDevices(const QList<Device> &devices, const std::shared_ptr<StatusRound> &round)
{
    // Past the deadline already: the reply has gone, the pings would be for nothing.
    if (round->replied)
        return;
    round->deviceCount = devices.size();
    if (devices.isEmpty()) {
        replyStatusesOnce(*round);
        return;
    }
    // All at once: the pings share the process's ICMP socket, so a long list costs
    // table entries, not descriptors.
    round->pings.reserve(std::size_t(devices.size()));
    for (const Device &device : devices) {
        round->pings.push_back(
            PingService::ping(device.pingAddress, _timeouts.statusesPing,
                              [round, id = device.id](std::optional<double>, std::optional<PingError> error) {
                                  recordStatus(*round, id, !error);
                              }));
    }
}

void WatchSessionManager::recordStatus(StatusRound &round, std::int64_t deviceId, bool isAwake)
{
    // The reply ends the pings still in flight (replyStatusesOnce), so none records after it.
    round.statuses.statuses.insert_or_assign(WatchStatusesReply::deviceIdKey(deviceId), isAwake);
    if (qsizetype(round.statuses.statuses.size()) == round.deviceCount)
        replyStatusesOnce(round);
}

void WatchSessionManager::replyStatusesOnce(StatusRound &round)
{
    if (round.replied)
        return;
    round.replied = true;
    round.reply(round.statuses.encode());
    for (const std::weak_ptr<PingService> &ping : std::exchange(round.pings, {}))
        PingService::cancel(ping);
}

void WatchSessionManager::activationDidComplete(ActivationState, const std::optional<SessionError> &)
{
    syncDevices();
}

void WatchSessionManager::sessionDidBecomeInactive() {}

void WatchSessionManager::sessionDidDeactivate()
{
    _session->activate();
}

void WatchSessionManager::didReceiveMessage(const EncodableMap &message, const ReplyHandler &reply)
{
    handleMessage(message, reply);
}

} // namespace host
