#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUdpSocket>

#include <chrono>

namespace testsupport {

// A DNS server on UDP for tests that need name resolution they control: it
// answers A and AAAA queries for the names it was given, each after its own
// delay, and NXDOMAIN for every other name. Point the resolver at it with
// resolvConf() laid over /etc/resolv.conf inside an isolated child (see
// IsolatedChild.h); answers go out from the event loop.
class FakeNameServer : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 dnsPort = 53;

    explicit FakeNameServer(QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port = dnsPort);
    void addAddress(const QString &name, const QHostAddress &address,
                    std::chrono::milliseconds delay = std::chrono::milliseconds(0));

    // Queries seen for `name`, of any type.
    int queryCount(const QString &name) const { return _queries.value(name.toLower()); }
    // Answers sent for `name` (after their delay), of any type.
    int answerCount(const QString &name) const { return _answers.value(name.toLower()); }

    // A resolv.conf that sends every lookup here, without retries.
    QByteArray resolvConf() const;

private:
    struct Entry
    {
        QList<QHostAddress> addresses;
        std::chrono::milliseconds delay{0};
    };

    void readQueries();
    QByteArray answer(const QByteArray &query, std::chrono::milliseconds *delay, QString *queried);

    QUdpSocket _socket;
    QHash<QString, Entry> _entries;
    QHash<QString, int> _queries;
    QHash<QString, int> _answers;
};

} // namespace testsupport
