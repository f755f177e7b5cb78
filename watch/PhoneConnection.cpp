/*
 * Keeps the watch's view of the phone: the device list, taken from pushed application contexts,
 * direct replies and a cache in the user defaults, and a map of each device's last reported awake
 * state. Every request goes through send, which answers at once with nothing when the session
 * can't deliver, and otherwise passes the session's reply or error to one callback. PollLoop
 * repeats a request a fixed pause after each answer. The connection owns one loop as the status
 * monitor and hands out others for single devices. The session's delegate callbacks refresh the
 * list on activation, on a pushed context and when the phone becomes reachable.
 */
#include "watch/PhoneConnection.h"

#include "platform/channels/WatchProtocol.h"

#include <QLoggingCategory>

#include <set>

namespace watch {

namespace {
Q_LOGGING_CATEGORY(lcConnection, "pelzu.watch.connection")
}

using platform::channels::WatchAction;
using platform::channels::WatchApplicationContext;
using platform::channels::WatchRequest;
using platform::channels::WatchStatusesReply;
using platform::channels::WatchStatusReply;
using platform::channels::WatchSuccessReply;
using platform::engine::EncodableValue;
using platform::watchconnectivity::ActivationState;
using platform::watchconnectivity::SessionError;

PollLoop::PollLoop(Request request, std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent)
    , _request(std::move(request))
{
    // The pause between answers is a deadline, not a hint: a coarse timer may end it early.
    _sleep.setTimerType(Qt::PreciseTimer);
    // Single-shot, so the pause counts from each answer: with 10000 ms and an answer after 300 ms,
    // the next request goes out about 10300 ms after the previous one.
    _sleep.setSingleShot(true);
    _sleep.setInterval(interval);
    connect(&_sleep, &QTimer::timeout, this, &PollLoop::runOnce);
}

void PollLoop::start()
{
    runOnce();
}

void PollLoop::cancel()
{
    // The flag keeps an answer that is still pending from starting a new sleep, and stopping the
    // timer keeps runOnce from firing.
    _cancelled = true;
    _sleep.stop();
}

void PollLoop::runOnce()
{
    if (_cancelled)
        return;
    // If the loop is destroyed before the answer arrives, the QPointer is null and done touches
    // nothing.
    _request([self = QPointer<PollLoop>(this)] {
        if (self && !self->_cancelled)
            self->_sleep.start();
    });
}

PhoneConnection::PhoneConnection(platform::watchconnectivity::WatchSideSession *session,
                                 platform::watchkit::UserDefaults *defaults, QObject *parent)
    : QObject(parent)
    , _session(session)
    , _defaults(defaults)
{
    // The cached list is on screen before the phone has answered.
    if (_defaults) {
        // The cache is what we wrote: taken as it is, not written back.
        const std::optional<EncodableValue> cached = _defaults->value(QString(cacheKey));
        // Only a value that exists but is not an accepted map is reported; a missing value passes
        // silently.
        if (cached && !(cached->isMap() && takePayload(cached->toMap())))
            qCWarning(lcConnection) << "ignored the cached device list in" << _defaults->path()
                                    << ": not a device list";
    }
    if (_session) {
        // The delegate is set before activation so that the completion callback reaches this
        // object.
        _session->setDelegate(this);
        _session->activate();
    }
}

PhoneConnection::~PhoneConnection()
{
    // The delegate is cleared only while it is still this object, so a later delegate's
    // registration is left alone.
    if (_session && _session->delegate() == this)
        _session->setDelegate(nullptr);
}

std::optional<bool> PhoneConnection::awakeStatus(std::int64_t deviceId) const
{
    const auto found = _awakeStatus.find(deviceId);
    if (found == _awakeStatus.end())
        return std::nullopt;
    return found->second;
}

void PhoneConnection::applyPayload(const EncodableMap &payload)
{
    if (!takePayload(payload))
        return;
    // The cache is written only after the list was accepted; a failed write is only logged, and
    // the new list stays shown.
    if (_defaults && !_defaults->setValue(QString(cacheKey), EncodableValue(payload)))
        qCWarning(lcConnection) << "cannot cache the device list in" << _defaults->path();
}

bool PhoneConnection::takePayload(const EncodableMap &payload)
{
    const std::optional<WatchApplicationContext> context = WatchApplicationContext::parse(payload);
    if (!context)
        return false;
    QList<WatchDevice> devices;
    devices.reserve(context->devices.size());
    for (const auto &entry : context->devices)
        devices.append(WatchDevice{entry.id, entry.name, entry.macAddress});
    _devices = std::move(devices);
    // Emitted for every accepted payload, even one that repeats the current list.
    Q_EMIT devicesChanged();
    return true;
}

void PhoneConnection::send(const EncodableMap &message, std::function<void(std::optional<EncodableMap>)> done)
{
    if (!_session || _session->activationState() != ActivationState::Activated || !_session->isReachable()) {
        done(std::nullopt);
        return;
    }
    // The session runs exactly one of the two handlers; a connection destroyed meanwhile
    // takes no answer.
    auto shared = std::make_shared<std::function<void(std::optional<EncodableMap>)>>(std::move(done));
    QPointer<PhoneConnection> self(this);
    _session->sendMessage(
        message,
        [self, shared](const EncodableMap &reply) {
            if (self)
                (*shared)(reply);
        },
        [self, shared](const SessionError &) {
            if (self)
                (*shared)(std::nullopt);
        });
}

void PhoneConnection::requestDevices(std::function<void()> done)
{
    send(WatchRequest::make(WatchAction::devices).encode(), [this, done](std::optional<EncodableMap> reply) {
        if (reply)
            applyPayload(*reply);
        if (done)
            done();
    });
}

void PhoneConnection::requestStatuses(std::function<void()> done)
{
    send(WatchRequest::make(WatchAction::statuses).encode(), [this, done](std::optional<EncodableMap> reply) {
        if (reply)
            mergeStatuses(*reply);
        if (done)
            done();
    });
}

void PhoneConnection::mergeStatuses(const EncodableMap &reply)
{
    // Checked whole first: a reply of the wrong shape changes nothing.
    if (!WatchStatusesReply::parse(reply))
        return;
    // Entries are applied in the reply's own order, so of "8" and "+8" the later wins.
    for (const auto &[key, value] : reply.value(QStringView(u"statuses")).toMap()) {
        // Keys that give no device id are skipped; the rest overwrite that device's state.
        if (const auto id = WatchStatusesReply::deviceIdFromKey(key.toString()))
            _awakeStatus[*id] = value.toBool();
    }
    // Entries for ids missing from the current list are dropped: with devices 1 and 2, a reply
    // naming 1 and 3 leaves 1 updated, 2 at its old value and no 3.
    std::set<std::int64_t> listed;
    for (const WatchDevice &device : std::as_const(_devices))
        listed.insert(device.id);
    std::erase_if(_awakeStatus, [&](const auto &entry) { return !listed.contains(entry.first); });
    // Emitted after every well-shaped reply, even when no value changed.
    Q_EMIT awakeStatusChanged();
}

void PhoneConnection::requestStatus(std::int64_t deviceId, std::function<void()> done)
{
    send(WatchRequest::make(WatchAction::status, deviceId).encode(),
         [this, deviceId, done](std::optional<EncodableMap> reply) {
             if (reply) {
                 if (const auto status = WatchStatusReply::parse(*reply)) {
                     // Unlike mergeStatuses, this does not check the id against the list; the next
                     // full merge drops an unlisted one.
                     _awakeStatus[deviceId] = status->isAwake;
                     Q_EMIT awakeStatusChanged();
                 }
             }
             if (done)
                 done();
         });
}

void PhoneConnection::sendAction(DeviceAction action, std::int64_t deviceId, std::function<void(bool)> done)
{
    send(WatchRequest::make(watchAction(action), deviceId).encode(), [done](std::optional<EncodableMap> reply) {
        // A missing reply, an unparsable one and a false "success" all give false.
        const std::optional<WatchSuccessReply> success = reply ? WatchSuccessReply::parse(*reply) : std::nullopt;
        done(success && success->success);
    });
}

void PhoneConnection::startStatusMonitor(std::chrono::milliseconds interval)
{
    // Stopping first keeps at most one monitor running.
    stopStatusMonitor();
    _statusMonitor =
        std::make_unique<PollLoop>([this](std::function<void()> done) { requestStatuses(std::move(done)); }, interval);
    _statusMonitor->start();
}

void PhoneConnection::stopStatusMonitor()
{
    // A request already waiting for its answer still merges the answer, but cancelling ensures it
    // starts no new round.
    if (_statusMonitor)
        _statusMonitor->cancel();
    _statusMonitor.reset();
}

std::unique_ptr<PollLoop> PhoneConnection::pollStatus(std::int64_t deviceId, std::chrono::milliseconds interval)
{
    auto loop = std::make_unique<PollLoop>(
        [self = QPointer<PhoneConnection>(this), deviceId](std::function<void()> done) {
            if (self)
                self->requestStatus(deviceId, std::move(done));
        },
        interval);
    loop->start();
    return loop;
}

void PhoneConnection::activationDidComplete(ActivationState, const std::optional<SessionError> &)
{
    // The state and error are not inspected: any context received before activation is applied,
    // then the list is asked for, and send gives no answer if the session is not usable.
    const EncodableMap context = _session ? _session->receivedApplicationContext() : EncodableMap();
    if (context.size() != 0)
        applyPayload(context);
    requestDevices();
}

void PhoneConnection::didReceiveApplicationContext(const EncodableMap &context)
{
    applyPayload(context);
}

void PhoneConnection::reachabilityDidChange()
{
    if (!_session || !_session->isReachable())
        return;
    // The list is fetched first so that the statuses merge prunes against the fresh list.
    requestDevices([self = QPointer<PhoneConnection>(this)] {
        if (self)
            self->requestStatuses();
    });
}

} // namespace watch
