#pragma once

#include "platform/icmp/SimplePingError.h"

#include <QByteArray>
#include <QHostAddress>

#include <chrono>

namespace platform::icmp {

class SimplePing;

// What a SimplePing reports, always on the thread that started it, from its
// event loop or from inside sendPing(). The client may be stopped or deleted
// from inside any of these calls.
class SimplePingDelegate
{
public:
    // Resolved and the socket is open: echo requests can be sent.
    virtual void simplePingDidStart(SimplePing &pinger, const QHostAddress &address) = 0;
    // Could not resolve or open a socket; the client has stopped.
    virtual void simplePingDidFail(SimplePing &pinger, const SimplePingError &error) = 0;
    // `packet` is the ICMP message as sent.
    virtual void simplePingDidSendPacket(SimplePing &pinger, const QByteArray &packet, quint16 sequenceNumber) = 0;
    // A reply to one of this client's own requests; `packet` is its ICMP message.
    // `roundTripTime` runs from just before the request was sent to the
    // kernel's receipt of the reply, on a monotonic clock.
    virtual void simplePingDidReceivePingResponsePacket(SimplePing &pinger, const QByteArray &packet,
                                                        quint16 sequenceNumber,
                                                        std::chrono::nanoseconds roundTripTime) = 0;

    virtual void simplePingDidFailToSendPacket(SimplePing &, const QByteArray &, quint16, const SimplePingError &) {}
    // A further reply to a request already answered (the network duplicated it).
    // Replies to nothing in flight never reach a client: the engine drops them.
    virtual void simplePingDidReceiveUnexpectedPacket(SimplePing &, const QByteArray &) {}

protected:
    ~SimplePingDelegate() = default;
};

} // namespace platform::icmp
