#pragma once

#include "platform/localsocket/LocalSocketLimits.h"
#include "platform/posix/UniqueFd.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

Q_DECLARE_LOGGING_CATEGORY(lcLocalSocket)

namespace platform::localsocket {

// Frames on a local socket: a 4-byte big-endian payload size, then the payload.
inline constexpr qsizetype frameHeaderSize = 4;

// One connected peer of a local socket, read and written without blocking on the Qt main thread.
// Incoming bytes are cut into frames; outgoing bytes are queued and sent as the peer reads them.
// The limits hold throughout: an oversize frame, a frame left unfinished, an idle connection (when
// limited) or a peer that leaves too much output unread ends the connection.
class LocalConnection : public QObject
{
    Q_OBJECT
public:
    enum class CloseReason {
        PeerClosed,     // the peer closed its end
        Closed,         // this end closed (abort, or closeAfterWriting once written)
        FrameTooLarge,  // a frame header announced more than maxFramePayload
        FrameTimedOut,  // a frame stayed unfinished for frameTimeout
        IdleTimedOut,   // no whole frame for idleTimeout
        OutputOverflow, // more than maxQueuedOutput waited for the peer to read it
        SocketError,    // the socket failed
    };

    // Takes a connected stream socket and makes it non-blocking.
    LocalConnection(posix::UniqueFd socket, const LocalSocketLimits &limits, QObject *parent = nullptr);
    ~LocalConnection() override;

    bool isOpen() const { return _open; }
    int descriptor() const { return _socket.get(); }

    // Queues `payload` as one frame; false, with nothing queued, when closed or over maxFramePayload.
    bool sendFrame(const QByteArray &payload);
    // Queues `bytes` as they are (for protocols that answer outside frames); false when closed.
    bool write(const QByteArray &bytes);
    // Stops reading, sends what is queued, then closes.
    void closeAfterWriting();
    // Closes at once; what is queued is dropped.
    void abort();

    // Reads what has arrived by now, frames and close included, instead of waiting for the event loop:
    // a peer that closed and reconnected at once is then seen gone before its new connection is served.
    void readNow();

    // Bytes received after the frames handed on so far (while one is handled: after that one).
    qsizetype pendingInput() const { return _input.size() - _inputOffset; }

Q_SIGNALS:
    // A whole frame; may be handled by closing or deleting the connection.
    void frameReceived(const QByteArray &payload);
    // Once, from the event loop, when the connection has ended for whatever reason.
    void closed(platform::localsocket::LocalConnection::CloseReason reason);

private:
    void readAvailable();
    void takeFrames();
    void flush();
    void finish(CloseReason reason);

    posix::UniqueFd _socket;
    LocalSocketLimits _limits;
    QSocketNotifier *_readNotifier = nullptr;
    QSocketNotifier *_writeNotifier = nullptr;
    QTimer _frameTimer;
    QTimer _idleTimer;
    QByteArray _input;
    qsizetype _inputOffset = 0; // start of the first frame not yet handed on
    QByteArray _output;
    qsizetype _outputOffset = 0;
    bool _open = true;
    bool _closing = false;
    bool _reading = false;
};

} // namespace platform::localsocket
