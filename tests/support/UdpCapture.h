#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>

namespace testsupport {

struct CapturedDatagram
{
    QByteArray data;
    QHostAddress sender;
    quint16 senderPort = 0;
};

// A UDP listener that keeps every datagram it receives. Bind to a loopback
// address, or to 0.0.0.0 inside a test network to catch broadcasts.
class UdpCapture
{
public:
    UdpCapture();
    ~UdpCapture();
    UdpCapture(const UdpCapture &) = delete;
    UdpCapture &operator=(const UdpCapture &) = delete;

    // Port 0 picks a free port; see port().
    bool bind(const QHostAddress &address, quint16 port = 0);
    quint16 port() const { return _port; }

    // Reads whatever has arrived, waiting up to `waitMs` for the first datagram.
    const QList<CapturedDatagram> &collect(int waitMs = 2000);
    const QList<CapturedDatagram> &datagrams() const { return _datagrams; }

private:
    int _fd = -1;
    quint16 _port = 0;
    QList<CapturedDatagram> _datagrams;
};

} // namespace testsupport
