/*
 * Wraps one connected Unix stream socket as a non-blocking framed connection driven by Qt socket
 * notifiers. readAvailable pulls bytes into _input and takeFrames cuts length-prefixed frames off
 * its front, while sendFrame and write append to _output and flush sends what the socket takes,
 * arming the write notifier for the rest. _frameTimer bounds an unfinished frame, or the final
 * flush after closeAfterWriting, and _idleTimer bounds the gap between whole frames. Every ending
 * goes through finish, which tears down once and emits closed later. Because frame handlers may
 * delete the connection, loops that emit check a QPointer.
 */
#include "platform/localsocket/LocalConnection.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/socket.h>

Q_LOGGING_CATEGORY(lcLocalSocket, "pelzu.localsocket")

namespace platform::localsocket {

namespace {
// Each recv grows _input by this much and then trims it back to what arrived. Four full chunks use
// up readPerWakeUp, and flush uses the same size as the smallest sent prefix worth compacting
// away.
constexpr qsizetype readChunk = 64 * 1024;
// Taken from one peer per wake-up, so that a peer that writes without pause cannot starve the others.
constexpr qsizetype readPerWakeUp = 256 * 1024;
} // namespace

LocalConnection::LocalConnection(posix::UniqueFd socket, const LocalSocketLimits &limits, QObject *parent)
    : QObject(parent)
    , _socket(std::move(socket))
    , _limits(limits)
{
    _frameTimer.setSingleShot(true);
    _idleTimer.setSingleShot(true);
    // One timer has two meanings: while closing it bounds the final flush and ends with Closed,
    // otherwise it bounds a frame left half-received.
    connect(&_frameTimer, &QTimer::timeout, this, [this] {
        if (_closing) {
            qCWarning(lcLocalSocket) << "closed a connection whose peer did not read its last answer";
            finish(CloseReason::Closed);
            return;
        }
        qCWarning(lcLocalSocket) << "dropped a peer that left a frame unfinished";
        finish(CloseReason::FrameTimedOut);
    });
    connect(&_idleTimer, &QTimer::timeout, this, [this] {
        qCWarning(lcLocalSocket) << "dropped a peer that sent no whole frame in time";
        finish(CloseReason::IdleTimedOut);
    });
    // If this fails, finish runs inside the constructor, yet closed still arrives later from the
    // event loop, so slots connected after construction see it. The notifiers then stay null.
    const int flags = _socket.isValid() ? ::fcntl(_socket.get(), F_GETFL) : -1;
    if (flags < 0 || ::fcntl(_socket.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
        finish(CloseReason::SocketError);
        return;
    }
    _readNotifier = new QSocketNotifier(_socket.get(), QSocketNotifier::Read, this);
    connect(_readNotifier, &QSocketNotifier::activated, this, &LocalConnection::readAvailable);
    _writeNotifier = new QSocketNotifier(_socket.get(), QSocketNotifier::Write, this);
    _writeNotifier->setEnabled(false);
    connect(_writeNotifier, &QSocketNotifier::activated, this, &LocalConnection::flush);
    if (_limits.idleTimeout.count() > 0)
        _idleTimer.start(_limits.idleTimeout);
}

LocalConnection::~LocalConnection()
{
    // Notifiers go before the descriptor they watch.
    delete _readNotifier;
    delete _writeNotifier;
}

// A 300-byte payload is queued as 00 00 01 2C followed by the payload. The result is the open
// state after flushing, so false can also mean the frame was queued and then dropped because flush
// ended the connection.
bool LocalConnection::sendFrame(const QByteArray &payload)
{
    if (!_open || _closing || payload.size() > _limits.maxFramePayload)
        return false;
    char header[frameHeaderSize];
    qToBigEndian(quint32(payload.size()), header);
    _output.append(header, frameHeaderSize);
    _output.append(payload);
    flush();
    return _open;
}

bool LocalConnection::write(const QByteArray &bytes)
{
    if (!_open || _closing)
        return false;
    _output.append(bytes);
    flush();
    return _open;
}

void LocalConnection::closeAfterWriting()
{
    if (!_open || _closing)
        return;
    // Setting _closing first makes every later sendFrame, write and read refuse. With nothing
    // queued, the flush below finishes with Closed at once.
    _closing = true;
    _readNotifier->setEnabled(false);
    _idleTimer.stop();
    // A peer that never reads its answer does not keep the connection: bounded like a frame.
    _frameTimer.start(_limits.frameTimeout);
    flush();
}

void LocalConnection::abort()
{
    finish(CloseReason::Closed);
}

void LocalConnection::readNow()
{
    if (_open && !_closing)
        readAvailable();
}

// _reading stops a readNow called from a frame handler from re-entering this loop. Here n == 0 is
// the peer's close, EINTR retries, EAGAIN means drained, ECONNRESET counts as the peer closing and
// any other error counts as a socket error.
void LocalConnection::readAvailable()
{
    if (!_open || _closing || _reading)
        return;
    QPointer<LocalConnection> self(this);
    _reading = true;
    try {
        qsizetype taken = 0;
        // self is checked because takeFrames emits frameReceived, whose handler may delete this
        // object.
        while (self && _open && !_closing && taken < readPerWakeUp) {
            const qsizetype kept = _input.size();
            _input.resize(kept + readChunk);
            const ssize_t n = ::recv(_socket.get(), _input.data() + kept, size_t(readChunk), 0);
            _input.resize(kept + std::max<qsizetype>(n, 0));
            if (n > 0) {
                taken += n;
                takeFrames();
                continue;
            }
            if (n == 0) {
                finish(CloseReason::PeerClosed);
                break;
            }
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                finish(errno == ECONNRESET ? CloseReason::PeerClosed : CloseReason::SocketError);
            break;
        }
    } catch (const std::bad_alloc &) {
        // Nothing a peer sends may end the process.
        if (self) {
            qCWarning(lcLocalSocket) << "dropped a peer whose frame did not fit in memory";
            finish(CloseReason::SocketError);
        }
    }
    if (self)
        _reading = false;
}

// The size is checked from the header alone, so with a 1 MiB limit a header announcing 2 MiB ends
// the connection before its payload arrives. _inputOffset passes a frame before the frame is
// emitted, which is what pendingInput reports during the handler, and _input is compacted once per
// call rather than once per frame.
void LocalConnection::takeFrames()
{
    QPointer<LocalConnection> self(this);
    bool tookFrame = false;
    while (_open && !_closing && _input.size() - _inputOffset >= frameHeaderSize) {
        const quint32 size = qFromBigEndian<quint32>(_input.constData() + _inputOffset);
        if (qint64(size) > qint64(_limits.maxFramePayload)) {
            qCWarning(lcLocalSocket) << "dropped a peer that announced a frame of" << size << "bytes";
            finish(CloseReason::FrameTooLarge);
            return;
        }
        if (_input.size() - _inputOffset - frameHeaderSize < qsizetype(size))
            break;
        const QByteArray payload = _input.mid(_inputOffset + frameHeaderSize, qsizetype(size));
        _inputOffset += frameHeaderSize + qsizetype(size);
        tookFrame = true;
        if (_limits.idleTimeout.count() > 0)
            _idleTimer.start(_limits.idleTimeout);
        Q_EMIT frameReceived(payload);
        if (!self)
            return;
    }
    if (!_open || _closing)
        return;
    _input.remove(0, _inputOffset);
    _inputOffset = 0;
    // The clock runs from the start of the frame that is still unfinished.
    if (_input.isEmpty())
        _frameTimer.stop();
    else if (tookFrame || !_frameTimer.isActive())
        _frameTimer.start(_limits.frameTimeout);
}

// Sends from _outputOffset until everything is sent or the socket is full. MSG_NOSIGNAL turns a
// write to a closed peer into EPIPE rather than a signal.
void LocalConnection::flush()
{
    if (!_open)
        return;
    while (_outputOffset < _output.size()) {
        const ssize_t n = ::send(_socket.get(), _output.constData() + _outputOffset,
                                 size_t(_output.size() - _outputOffset), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            _outputOffset += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The limit is checked only when the socket refuses more, and only against the bytes
            // still unsent.
            if (_output.size() - _outputOffset > _limits.maxQueuedOutput) {
                qCWarning(lcLocalSocket) << "dropped a peer that does not read what it is sent";
                finish(CloseReason::OutputOverflow);
                return;
            }
            // Keep the buffer near what is still unsent.
            if (_outputOffset > readChunk && _outputOffset * 2 > _output.size()) {
                _output.remove(0, _outputOffset);
                _outputOffset = 0;
            }
            _writeNotifier->setEnabled(true);
            return;
        }
        // Any other result, including a send of zero bytes, ends the connection.
        finish(n < 0 && (errno == EPIPE || errno == ECONNRESET) ? CloseReason::PeerClosed : CloseReason::SocketError);
        return;
    }
    _output.clear();
    _outputOffset = 0;
    _writeNotifier->setEnabled(false);
    if (_closing)
        finish(CloseReason::Closed);
}

// The _open check makes finish run only once, however many paths reach it. closed is queued with
// this object as context, so a connection deleted before the event loop runs the call emits
// nothing.
void LocalConnection::finish(CloseReason reason)
{
    if (!_open)
        return;
    _open = false;
    for (QSocketNotifier *notifier : {std::exchange(_readNotifier, nullptr), std::exchange(_writeNotifier, nullptr)}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater(); // may be inside its own signal
        }
    }
    _frameTimer.stop();
    _idleTimer.stop();
    _input.clear();
    _inputOffset = 0;
    _output.clear();
    _outputOffset = 0;
    _socket.reset();
    // Always from the event loop, so a caller of abort() never sees its own close re-entrantly.
    QTimer::singleShot(0, this, [this, reason] { Q_EMIT closed(reason); });
}

} // namespace platform::localsocket
