#pragma once

#include <QHostAddress>
#include <QObject>

#include <memory>

class QSocketNotifier;

namespace testsupport {

// Counts the TCP connection attempts (SYN without ACK) that reach one IPv4
// address and port of this host, as seen on a raw socket: every attempt
// counts, whether a listener takes it, refuses it or none answers. Counts
// while the event loop runs; needs root in a private network namespace.
class TcpSynCounter : public QObject
{
public:
    TcpSynCounter(const QHostAddress &address, quint16 port);
    ~TcpSynCounter() override;

    bool isOpen() const { return _socket >= 0; }
    int count();

private:
    void drain();

    quint32 _address;
    quint16 _port;
    int _socket = -1;
    std::unique_ptr<QSocketNotifier> _notifier;
    int _count = 0;
};

} // namespace testsupport
