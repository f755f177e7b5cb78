/*
 * Wraps a local socket so that callers send and receive whole wire messages. Outgoing messages are
 * encoded and framed; incoming bytes go through a FrameReader and are decoded one frame at a time.
 * _open says whether sends and reads are still taken, and _closedReported makes closed fire at
 * most once, posted through the event loop. An undecodable payload or an oversized frame aborts
 * the connection.
 */
#include "FramedConnection.h"

#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace platform::watchconnectivity {

namespace {
// Keeps a peer that writes faster than we read from filling our memory.
constexpr qint64 readBufferSize = 256 * 1024;
} // namespace

FramedConnection::FramedConnection(QLocalSocket *socket, QObject *parent)
    : QObject(parent)
    , _socket(socket)
{
    _socket->setParent(this);
    _socket->setReadBufferSize(readBufferSize);
    connect(_socket, &QLocalSocket::readyRead, this, &FramedConnection::readFrames);
    connect(_socket, &QLocalSocket::disconnected, this, &FramedConnection::finish);
    connect(_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
        // An error on a socket that is still connected leaves the connection open.
        if (_socket->state() != QLocalSocket::ConnectedState)
            finish();
    });
    // Bytes that came with the connection itself would raise no further readyRead.
    if (_socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &FramedConnection::readFrames);
}

FramedConnection::~FramedConnection()
{
    _closedReported = true; // no signal from a dying object
    // Detached before the abort, so the socket's signals cannot reach finish on an object being
    // destroyed.
    _socket->disconnect(this);
    _socket->abort();
}

FramedConnection::SendResult FramedConnection::send(const WireMessage &message)
{
    if (!_open)
        return SendResult::Closed;
    const QByteArray payload = encodeWireMessage(message);
    if (payload.size() > maxFramePayload)
        return SendResult::TooLarge;
    _socket->write(frame(payload));
    return SendResult::Sent;
}

void FramedConnection::abort()
{
    if (!_open)
        return;
    _socket->abort();
    finish();
}

void FramedConnection::closeAfterWriting()
{
    if (!_open)
        return;
    _open = false;
    _socket->disconnectFromServer();
    // If the socket is already unconnected, the close is reported here; finish ignores any second
    // report.
    if (_socket->state() == QLocalSocket::UnconnectedState)
        finish();
}

qintptr FramedConnection::descriptor() const
{
    return _socket->socketDescriptor();
}

void FramedConnection::readFrames()
{
    // A handler of received may delete this object; the guard notices this and the loop stops
    // before touching members.
    QPointer<FramedConnection> self(this);
    while (_open && _socket->bytesAvailable() > 0) {
        // Read in slices of at most readBufferSize, so the reader's buffer grows by bounded steps.
        _reader.append(_socket->read(readBufferSize));
        while (_open) {
            std::optional<QByteArray> payload = _reader.next();
            if (!payload)
                break;
            std::optional<WireMessage> message = decodeWireMessage(*payload);
            if (!message) {
                abort();
                return;
            }
            Q_EMIT received(*message);
            if (!self)
                return;
        }
        // Checked after the inner loop, since next() returns nothing both when data is short and
        // when the reader has failed.
        if (_reader.failed()) {
            abort();
            return;
        }
    }
}

void FramedConnection::finish()
{
    _open = false;
    if (_closedReported)
        return;
    _closedReported = true;
    // Always from the event loop, so a caller of abort() never sees its own close re-entrantly.
    QTimer::singleShot(0, this, [this] { Q_EMIT closed(); });
}

} // namespace platform::watchconnectivity
