#pragma once

#include "host/shared/PingError.h"
#include "platform/icmp/SimplePing.h"

#include <QString>

#include <chrono>
#include <memory>

namespace host {

// How a SimplePingAdapter reports, in this order of events.
class SimplePingAdapterDelegate
{
public:
    virtual ~SimplePingAdapterDelegate() = default;
    virtual void didSendPing() = 0;
    // `roundTripTime`: of the request answered, as the echo client timed it.
    virtual void didReceivePingResponse(std::chrono::nanoseconds roundTripTime) = 0;
    virtual void didFailPing(const PingError &error) = 0;
};

// Drives one echo client for one ping: sends a request once the client has
// started, restarts the client with a new request each interval while no
// reply has come, and gives up at the global time-out, which counts from the
// first start (after the host name has been resolved).
//
// Holds its delegate strongly; whoever holds the adapter must drop it through
// a std::shared_ptr, since a delegate may release it from inside a report
// (the adapter keeps itself alive until that report has returned).
class SimplePingAdapter final : public platform::icmp::SimplePingDelegate,
                                public std::enable_shared_from_this<SimplePingAdapter>
{
public:
    static constexpr double defaultTimeoutDuration = 3.0;
    static constexpr std::chrono::milliseconds defaultIntervalTimeout{5000};

    struct Options
    {
        // Without a reply for this long, the client is restarted and sends anew.
        std::chrono::milliseconds intervalTimeout = defaultIntervalTimeout;
        platform::icmp::SocketKind socketKind = platform::icmp::SocketKind::Automatic;
    };

    SimplePingAdapter();
    explicit SimplePingAdapter(const Options &options);
    ~SimplePingAdapter();
    SimplePingAdapter(const SimplePingAdapter &) = delete;
    SimplePingAdapter &operator=(const SimplePingAdapter &) = delete;

    const std::shared_ptr<SimplePingAdapterDelegate> &delegate() const { return _delegate; }
    void setDelegate(std::shared_ptr<SimplePingAdapterDelegate> delegate) { _delegate = std::move(delegate); }
    double timeoutDuration() const { return _timeoutDuration; }

    // `timeout` in seconds.
    void start(const QString &host, double timeout);
    void stop();

    void simplePingDidStart(platform::icmp::SimplePing &pinger, const QHostAddress &address) override;
    void simplePingDidFail(platform::icmp::SimplePing &pinger, const platform::icmp::SimplePingError &error) override;
    void simplePingDidSendPacket(platform::icmp::SimplePing &pinger, const QByteArray &packet,
                                 quint16 sequenceNumber) override;
    void simplePingDidReceivePingResponsePacket(platform::icmp::SimplePing &pinger, const QByteArray &packet,
                                                quint16 sequenceNumber,
                                                std::chrono::nanoseconds roundTripTime) override;

private:
    void startPinger(const QString &host);
    void globalTimeout();
    void intervalTimeout();

    Options _options;
    std::shared_ptr<SimplePingAdapterDelegate> _delegate;
    std::unique_ptr<platform::icmp::SimplePing> _pinger;
    // Deadlines in the engine's queue, not timers of our own: thousands of
    // pings can be in flight at once, and one precise timer serves them all.
    // An empty or stale handle counts as none.
    platform::icmp::DeadlineQueue::Handle _globalTimeoutDeadline;
    platform::icmp::DeadlineQueue::Handle _intervalTimeoutDeadline;
    double _timeoutDuration = defaultTimeoutDuration;
};

} // namespace host
