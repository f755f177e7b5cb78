#pragma once

#include "FrameReader.h"
#include "WireMessage.h"

#include <QObject>

class QLocalSocket;

namespace platform::watchconnectivity {

// One session connection: wire messages in length-prefixed frames over a local socket.
// A frame over the size cap or a payload that is not a wire message ends the connection,
// since nothing after it can be trusted to be in step.
class FramedConnection : public QObject
{
    Q_OBJECT
public:
    enum class SendResult { Sent, TooLarge, Closed };

    // Takes ownership of a connected socket.
    FramedConnection(QLocalSocket *socket, QObject *parent = nullptr);
    ~FramedConnection() override;

    SendResult send(const WireMessage &message);
    bool isOpen() const { return _open; }
    // Drops the connection at once; `closed` follows from the event loop.
    void abort();
    // Sends what is queued, then closes.
    void closeAfterWriting();
    qintptr descriptor() const;

Q_SIGNALS:
    void received(const platform::watchconnectivity::WireMessage &message);
    // Emitted once, when the connection has ended for whatever reason.
    void closed();

private:
    void readFrames();
    void finish();

    QLocalSocket *_socket;
    FrameReader _reader;
    bool _open = true;
    bool _closedReported = false;
};

} // namespace platform::watchconnectivity
