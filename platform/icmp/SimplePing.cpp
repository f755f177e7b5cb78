/*
 * Pings one host through a PingEngine. start() resolves the name, and didResolve() then acquires
 * an engine socket of the chosen kind and reports the address. Each sendPing() sends one echo
 * request tagged with this object's own counter. The engine hands replies back through the
 * EchoReceiver methods, which forward them to the delegate. stop() runs on failure and on
 * destruction; it drops the lookup, retires every kept request and releases the socket.
 */
#include "platform/icmp/SimplePing.h"

#include <cerrno>

namespace platform::icmp {

SimplePing::SimplePing(QString hostName)
    : SimplePing(std::move(hostName), PingEngine::shared())
{
}

SimplePing::SimplePing(QString hostName, PingEngine &engine)
    : _hostName(std::move(hostName))
    , _engine(&engine)
{
}

SimplePing::~SimplePing()
{
    // Retiring the requests here clears the engine's only pointers to this receiver, so no reply
    // reaches a destroyed object.
    stop();
}

std::optional<SocketKind> SimplePing::openSocketKind() const
{
    if (_state != State::Started || !_engine)
        return std::nullopt;
    return _engine->kindOf(_socket);
}

std::optional<QHostAddress> SimplePing::hostAddress() const
{
    if (_state != State::Started)
        return std::nullopt;
    return _address;
}

quint16 SimplePing::identifier() const
{
    return _state == State::Started && _engine ? _engine->identifierOf(_socket) : 0;
}

void SimplePing::start()
{
    if (_state != State::Stopped)
        return;
    _state = State::Resolving;
    // The lookup never calls back once dropped, and stop() drops it.
    _lookup = HostLookup::start(_hostName, [this](const ResolvedAddress *address, const SimplePingError *error) {
        _lookup.reset();
        if (error)
            fail(*error);
        else
            didResolve(*address);
    });
}

void SimplePing::stop()
{
    _lookup.reset();
    if (_engine) {
        for (const SentRequest &request : _sent)
            _engine->retire(request.handle);
        // release() ignores an empty ref, so stopping while resolving or already stopped is
        // harmless.
        _engine->release(_socket);
    }
    _sent.clear();
    _socket = {};
    _state = State::Stopped;
}

void SimplePing::fail(const SimplePingError &error)
{
    // Stopped before the delegate hears of it, so the delegate may call start() again from the
    // callback.
    stop();
    if (_delegate)
        _delegate->simplePingDidFail(*this, error);
}

void SimplePing::didResolve(const ResolvedAddress &address)
{
    if (!_engine) {
        fail(SimplePingError::fromErrno(ECANCELED));
        return;
    }
    SimplePingError error;
    _socket = _engine->acquire(address.family(), _socketKind, &error);
    if (!_socket) {
        fail(error);
        return;
    }
    _target = address;
    _address = QHostAddress(reinterpret_cast<const sockaddr *>(&address.address));
    _state = State::Started;
    if (_delegate)
        _delegate->simplePingDidStart(*this, _address);
}

void SimplePing::sendPing()
{
    if (_state != State::Started || !_engine)
        return;
    // The tag, not the wire sequence number, which the engine picks; it wraps from 65535 to 0.
    const quint16 sequenceNumber = _nextSequenceNumber++;
    QByteArray packet;
    SimplePingError error;
    const PingEngine::RequestHandle handle = _engine->send(_socket, _target, this, sequenceNumber, &packet, &error);
    if (handle) {
        // Only the newest timedRequests stay in flight; a late reply to a retired one is dropped
        // by the engine.
        if (_sent.size() == timedRequests) {
            _engine->retire(_sent.front().handle);
            _sent.erase(_sent.begin());
        }
        _sent.push_back(SentRequest{handle, sequenceNumber});
    }

    if (!_delegate)
        return;
    // On a failure the packet is empty when the engine had no free sequence number.
    if (handle)
        _delegate->simplePingDidSendPacket(*this, packet, sequenceNumber);
    else
        _delegate->simplePingDidFailToSendPacket(*this, packet, sequenceNumber, error);
}

void SimplePing::echoReplyReceived(quint16 tag, QByteArrayView icmp, std::chrono::nanoseconds roundTripTime)
{
    if (_delegate)
        _delegate->simplePingDidReceivePingResponsePacket(*this, icmp.toByteArray(), tag, roundTripTime);
}

void SimplePing::echoDuplicateReceived(quint16, QByteArrayView icmp)
{
    if (_delegate)
        _delegate->simplePingDidReceiveUnexpectedPacket(*this, icmp.toByteArray());
}

} // namespace platform::icmp
