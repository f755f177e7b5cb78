#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <memory>

namespace testsupport {

// An isolated test network: one end of a veth pair in this process's private
// network namespace carrying a private /24 that exists only here.
//
// - The interface's own address (`localAddress()`, the .1) and any address
//   added with `addHost()` are local: a listener bound there answers, a port
//   without a listener refuses at once.
// - Every other address of the subnet is silent: packets routed there leave
//   through the veth pair and vanish, so connects and pings time out.
// - With `routeDefault`, the default route and limited broadcasts
//   (255.255.255.255) also go out through it; broadcasts sent out are looped
//   back to local listeners by the kernel.
//
// `create()` refuses to touch anything unless the process runs in a network
// namespace of its own; call PELZU_REQUIRE_ISOLATED_NETWORK() first.
class TestNetwork
{
public:
    ~TestNetwork();
    TestNetwork(const TestNetwork &) = delete;
    TestNetwork &operator=(const TestNetwork &) = delete;

    // `thirdOctet` picks 10.213.<thirdOctet>.0/24, so tests in one process can
    // hold several networks at once.
    static std::unique_ptr<TestNetwork> create(int thirdOctet, bool routeDefault, QString *error);

    QString interfaceName() const { return _name; }
    QHostAddress localAddress() const;         // 10.213.N.1
    QHostAddress broadcastAddress() const;     // 10.213.N.255
    QHostAddress address(int lastOctet) const; // 10.213.N.<lastOctet>
    QString networkText() const;               // "10.213.N.0"
    QString maskText() const { return QStringLiteral("255.255.255.0"); }

    // Makes 10.213.N.<lastOctet> a local address of this network.
    bool addHost(int lastOctet, QString *error = nullptr);
    bool removeHost(int lastOctet, QString *error = nullptr);

    // Runs `ip <args>`; returns whether it succeeded.
    static bool ip(const QStringList &args, QString *error = nullptr);

private:
    TestNetwork(QString name, int thirdOctet);
    QString _name;
    int _thirdOctet;
};

} // namespace testsupport
