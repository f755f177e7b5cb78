#pragma once

#include "host/shared/DeviceService.h"
#include "platform/channels/CompanionAgent.h"
#include "platform/channels/WatchProtocol.h"
#include "platform/engine/EncodableValue.h"
#include "platform/watchconnectivity/PhoneSideSession.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace host {

// The phone end of the watch companion: pushes the device list to the watch as the
// application context and answers the watch's requests (device list, awake states,
// wake and power commands). Every request gets exactly one reply.
//
// Lives on the main thread, where the session delivers its calls. Reading the database,
// resolving wake addresses and sending datagrams can block (a host name may take the
// resolver seconds), so requests do that on worker threads and come back to the main
// thread to ping and to reply.
class WatchSessionManager final : public QObject, public platform::watchconnectivity::PhoneSideSessionDelegate
{
    Q_OBJECT

public:
    using EncodableMap = platform::engine::EncodableMap;
    using PhoneSideSession = platform::watchconnectivity::PhoneSideSession;
    using ReplyHandler = platform::watchconnectivity::ReplyHandler;

    // The companion agent listens here for power commands.
    static constexpr std::uint16_t powerCommandPort = platform::channels::CompanionAgent::port;
    // The command code of an action that is no power command.
    static constexpr int noCommand = 4;

    struct Timeouts
    {
        // Ping time-out of the one-device "status" request, in seconds.
        double statusPing = 1.5;
        // Ping time-out of each device of the "statuses" request, in seconds.
        double statusesPing = 2.0;
        // "statuses" is answered at the latest this long after the request came in.
        std::chrono::milliseconds statusesReply{3000};
    };

    // The one instance of the process, made on first use with the default session and the
    // standard time-outs. Needs the Qt application object, which owns it.
    static WatchSessionManager &shared();

    // `session` must not be null; the manager owns it. Use activateSession() to start it.
    // Devices are read with DeviceService from the application-group container.
    WatchSessionManager(std::unique_ptr<PhoneSideSession> session, Timeouts timeouts, QObject *parent = nullptr);
    ~WatchSessionManager() override;

    PhoneSideSession &session() const { return *_session; }

    // Becomes the session's delegate and activates it; the completed activation pushes
    // the device list.
    void activateSession();

    // Pushes the device list when sessions are supported, the session is activated and a
    // watch with the watch application is paired. A list that cannot be read is not
    // pushed, so a passing read error never empties the watch's list.
    void syncDevices();

    // {"devices": [{"id", "name", "macAddress"}, ...]} in storage order, read now; none
    // when the database cannot be read.
    std::optional<platform::channels::WatchApplicationContext> devicesPayload() const;

    // Answers one request of the watch through `reply`, now or later.
    void handleMessage(const EncodableMap &message, const ReplyHandler &reply);

    // "shutdown" 0, "reboot" 1, "sleep" 2, "lock" 3, anything else noCommand (exact case).
    static int commandCode(const QString &action);

    // Sends the power-command datagram with `code` to the device's agent; true when it left.
    // Blocks while a host name is resolved; safe on any thread.
    static bool sendPowerCommand(int code, const Device &device);

    // PhoneSideSessionDelegate
    void activationDidComplete(platform::watchconnectivity::ActivationState state,
                               const std::optional<platform::watchconnectivity::SessionError> &error) override;
    void sessionDidBecomeInactive() override;
    void sessionDidDeactivate() override;
    void didReceiveMessage(const EncodableMap &message, const ReplyHandler &reply) override;

private:
    struct StatusRound;
    // The main-thread part of a request, given the request's reply.
    using Step = std::function<void(const ReplyHandler &reply)>;

    // Runs `work` on a worker thread, then the step it returns on the main thread.
    void inBackground(const ReplyHandler &reply, std::function<Step()> work);

    static bool wake(const Device &device);
    void pingDevice(const Device &device, const ReplyHandler &reply);
    static void replyStatus(const ReplyHandler &reply, bool isAwake);
    void fetchStatuses(const ReplyHandler &reply);
    void pingAllDevices(const QList<Device> &devices, const std::shared_ptr<StatusRound> &round);
    static void recordStatus(StatusRound &round, std::int64_t deviceId, bool isAwake);
    static void replyStatusesOnce(StatusRound &round);

    std::unique_ptr<PhoneSideSession> _session;
    Timeouts _timeouts;
    // Replies of requests whose work is still on a worker thread, by ticket.
    std::map<quint64, ReplyHandler> _waiting;
    quint64 _lastTicket = 0;
    // Waited for on destruction, so no work outlives the manager.
    QThreadPool _workers;
};

} // namespace host
