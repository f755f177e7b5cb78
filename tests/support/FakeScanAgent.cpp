/*
 * Serves every TCP connection the fake agent accepts: accept() adopts the socket, gives it a slot
 * in _received and counts it, and the first bytes that arrive trigger reply(), which schedules the
 * configured pieces on single-shot timers. Later bytes are only appended to the same slot. Each
 * socket belongs to the agent until it disconnects, when it is counted and deleted later; the
 * timers hold a QPointer, so a socket that is gone or no longer connected before a delay ends gets
 * nothing.
 */
#include "support/FakeScanAgent.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace testsupport {

FakeScanAgent::FakeScanAgent(Reply reply)
    : _reply(std::move(reply))
{
    connect(&_server, &QTcpServer::newConnection, this, &FakeScanAgent::accept);
}

FakeScanAgent::~FakeScanAgent() = default;

bool FakeScanAgent::listen(const QHostAddress &address, quint16 port)
{
    return _server.listen(address, port);
}

QByteArray FakeScanAgent::answer(const QString &deviceName, const QString &macAddress, const QString &ipAddress,
                                 const QString &subnetMask)
{
    QJsonObject object;
    object.insert(QStringLiteral("DeviceName"), deviceName);
    object.insert(QStringLiteral("MacAddress"), macAddress);
    object.insert(QStringLiteral("IpAddress"), ipAddress);
    object.insert(QStringLiteral("SubnetMask"), subnetMask);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void FakeScanAgent::accept()
{
    while (QTcpSocket *socket = _server.nextPendingConnection()) {
        socket->setParent(this);
        // The slot is reserved before any data comes, so `received()` keeps the order of
        // connections even when later ones speak first.
        const qsizetype index = _received.size();
        _received.append(QByteArray());
        ++_connections;
        // Like a real agent, it answers once the request has come.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, index] {
            // Checked before appending, so only the first non-empty chunk starts a reply; a
            // request split over several reads is still answered once.
            const bool first = _received[index].isEmpty();
            _received[index] += socket->readAll();
            if (first)
                reply(socket);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            ++_disconnections;
            socket->deleteLater();
        });
    }
}

void FakeScanAgent::reply(QTcpSocket *socket)
{
    // The socket can disconnect and be deleted during either delay; the guard turns into null
    // instead of dangling.
    QPointer<QTcpSocket> guarded(socket);
    // `close` is copied now, so the decision to disconnect is fixed when the reply is scheduled.
    auto finish = [guarded, close = _reply.close] {
        if (guarded && close)
            guarded->disconnectFromHost();
    };
    QTimer::singleShot(_reply.delay, socket, [guarded, reply = _reply, finish] {
        if (!guarded || guarded->state() != QAbstractSocket::ConnectedState)
            return;
        if (!reply.first.isEmpty())
            guarded->write(reply.first);
        if (reply.second.isEmpty()) {
            finish();
            return;
        }
        // Pushes the first piece out before the pause, so the peer sees two separate arrivals
        // rather than one buffer.
        guarded->flush();
        // The guarded socket is the timer's context, so deleting it cancels the second piece.
        QTimer::singleShot(reply.secondDelay, guarded, [guarded, second = reply.second, finish] {
            if (!guarded || guarded->state() != QAbstractSocket::ConnectedState)
                return;
            guarded->write(second);
            finish();
        });
    });
}

} // namespace testsupport
