#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <memory>

namespace testsupport {

// A companion agent's scan listener for tests: a TCP server on one address
// that records what each connection sent and, once the request has come,
// answers with the configured bytes.
class FakeScanAgent : public QObject
{
public:
    struct Reply
    {
        QByteArray first;  // sent `delay` after the request came; nothing when empty
        QByteArray second; // sent `secondDelay` after the first, when not empty
        std::chrono::milliseconds delay{0};
        std::chrono::milliseconds secondDelay{300};
        bool close = true; // closes after the last piece
    };

    explicit FakeScanAgent(Reply reply);
    ~FakeScanAgent() override;

    bool listen(const QHostAddress &address, quint16 port = 20388);

    int connections() const { return _connections; }
    int disconnections() const { return _disconnections; }
    // Everything each connection sent, in order of the connections.
    const QList<QByteArray> &received() const { return _received; }

    // A well-formed answer.
    static QByteArray answer(const QString &deviceName, const QString &macAddress, const QString &ipAddress,
                             const QString &subnetMask = QStringLiteral("255.255.255.0"));

private:
    void accept();
    void reply(QTcpSocket *socket);

    Reply _reply;
    QTcpServer _server;
    int _connections = 0;
    int _disconnections = 0;
    QList<QByteArray> _received;
};

} // namespace testsupport
