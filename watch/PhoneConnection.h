#pragma once

#include "watch/DeviceAction.h"
#include "watch/WatchDevice.h"

#include "platform/engine/EncodableMap.h"
#include "platform/watchconnectivity/WatchSideSession.h"
#include "platform/watchkit/UserDefaults.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace watch {

class PhoneConnection;

// A request repeated an interval after each answer until it is cancelled or destroyed: the
// status monitor and the detail screen's single-device poll. A request already waiting
// for its answer is not withdrawn (its answer is still applied); the loop just ends.
class PollLoop : public QObject
{
    Q_OBJECT
public:
    using Request = std::function<void(std::function<void()> done)>;

    PollLoop(Request request, std::chrono::milliseconds interval, QObject *parent = nullptr);
    // Sends the first request at once.
    void start();
    void cancel();
    bool isCancelled() const { return _cancelled; }

private:
    void runOnce();

    Request _request;
    QTimer _sleep;
    bool _cancelled = false;
};

// The watch's only link to the phone: keeps the device list the phone pushes (cached
// across launches in the user defaults), the last known awake state of each device, and
// sends the phone its requests. Everything happens on the UI thread.
class PhoneConnection : public QObject, private platform::watchconnectivity::WatchSideSessionDelegate
{
    Q_OBJECT
public:
    using EncodableMap = platform::engine::EncodableMap;

    static constexpr QLatin1StringView cacheKey{"phonePayload"};

    // Applies the cached payload, then, when `session` is given (sessions are supported),
    // becomes its delegate and activates it. Without a session every request returns
    // without an answer. Neither is owned; both must outlive the connection.
    PhoneConnection(platform::watchconnectivity::WatchSideSession *session, platform::watchkit::UserDefaults *defaults,
                    QObject *parent = nullptr);
    ~PhoneConnection() override;

    const QList<WatchDevice> &devices() const { return _devices; }
    const std::map<std::int64_t, bool> &awakeStatus() const { return _awakeStatus; }
    std::optional<bool> awakeStatus(std::int64_t deviceId) const;

    // Takes a payload that is a non-empty map whose "devices" is a list of maps with text
    // keys; anything else is ignored whole. An accepted payload replaces the list and is
    // cached unchanged.
    void applyPayload(const EncodableMap &payload);

    // Each calls `done` once, after its answer (or its absence) has been applied.
    void requestDevices(std::function<void()> done = {});
    void requestStatuses(std::function<void()> done = {});
    void requestStatus(std::int64_t deviceId, std::function<void()> done = {});
    // `done` gets true only when the phone answered "success" with the boolean true.
    void sendAction(DeviceAction action, std::int64_t deviceId, std::function<void(bool)> done);
    // The one place that talks to the session: `done` gets the reply, or none at once when
    // the session is missing, not activated or the phone is unreachable, and none after a
    // transport error. It runs exactly once.
    void send(const EncodableMap &message, std::function<void(std::optional<EncodableMap>)> done);

    // Replaces any running monitor with one that asks for every awake state now and then
    // `interval` after each answer.
    void startStatusMonitor(std::chrono::milliseconds interval);
    void stopStatusMonitor();
    bool hasStatusMonitor() const { return _statusMonitor != nullptr; }

    // Asks for one device's awake state now and `interval` after each answer, until the
    // returned loop is cancelled or destroyed.
    std::unique_ptr<PollLoop> pollStatus(std::int64_t deviceId, std::chrono::milliseconds interval);

Q_SIGNALS:
    void devicesChanged();
    void awakeStatusChanged();

private:
    // Shows the payload's list; false, with nothing changed, when it is no device list.
    bool takePayload(const EncodableMap &payload);
    void activationDidComplete(platform::watchconnectivity::ActivationState state,
                               const std::optional<platform::watchconnectivity::SessionError> &error) override;
    void didReceiveApplicationContext(const EncodableMap &context) override;
    void reachabilityDidChange() override;
    void mergeStatuses(const EncodableMap &reply);

    QPointer<platform::watchconnectivity::WatchSideSession> _session;
    platform::watchkit::UserDefaults *_defaults;
    QList<WatchDevice> _devices;
    std::map<std::int64_t, bool> _awakeStatus;
    std::unique_ptr<PollLoop> _statusMonitor;
};

} // namespace watch
