/*
 * Builds and tears down a veth-backed /24 by running the ip tool. create() checks for a private
 * namespace, names a fresh pair, brings loopback up, configures our end and, on request, the
 * default route; the destructor deletes the link again. Addresses are formatted as
 * 10.213.<thirdOctet>.x, so the accessors, addHost and removeHost derive them from the stored
 * octet alone.
 */
#include "support/TestNetwork.h"

#include "support/Environment.h"

#include <QProcess>

#include <atomic>
#include <unistd.h>

namespace testsupport {

namespace {
std::atomic_int g_counter{0};
}

TestNetwork::TestNetwork(QString name, int thirdOctet)
    : _name(std::move(name))
    , _thirdOctet(thirdOctet)
{
}

TestNetwork::~TestNetwork()
{
    // Deleting one end of a veth pair also removes its peer; a failure is ignored here because no
    // error is passed.
    ip({QStringLiteral("link"), QStringLiteral("del"), _name});
}

bool TestNetwork::ip(const QStringList &args, QString *error)
{
    QProcess process;
    process.start(QStringLiteral("ip"), args);
    // Waits up to ten seconds; a timeout, a crash or a non-zero exit all count as failure, with
    // the arguments and the tool's stderr in the error.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("ip %1: %2")
                         .arg(args.join(u' '), QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

std::unique_ptr<TestNetwork> TestNetwork::create(int thirdOctet, bool routeDefault, QString *error)
{
    if (!inPrivateNetworkNamespace()) {
        if (error)
            *error = QStringLiteral("refusing to change the machine's real network namespace");
        return nullptr;
    }
    // "pz", at most five pid digits, "x" and the counter, plus the peer's extra "p", stay within
    // the 15 characters an interface name may have while the counter has at most six digits.
    const QString name = QStringLiteral("pz%1x%2").arg(getpid() % 100000).arg(g_counter++);
    // Owned from here on, so an early return below runs the destructor and deletes whatever link
    // was made.
    std::unique_ptr<TestNetwork> network(new TestNetwork(name, thirdOctet));
    const QString cidr = QStringLiteral("10.213.%1.1/24").arg(thirdOctet);
    ip({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")});
    // A veth pair whose far end owns no address, with ARP off on our end: frames
    // leave addressed to our own MAC, so the far end drops them. Silence.
    if (!ip({QStringLiteral("link"), QStringLiteral("add"), name, QStringLiteral("type"), QStringLiteral("veth"),
             QStringLiteral("peer"), QStringLiteral("name"), name + QStringLiteral("p")},
            error) ||
        !ip({QStringLiteral("link"), QStringLiteral("set"), name, QStringLiteral("arp"), QStringLiteral("off")},
            error) ||
        !ip({QStringLiteral("link"), QStringLiteral("set"), name + QStringLiteral("p"), QStringLiteral("up")}, error) ||
        !ip({QStringLiteral("addr"), QStringLiteral("add"), cidr, QStringLiteral("broadcast"), QStringLiteral("+"),
             QStringLiteral("dev"), name},
            error) ||
        !ip({QStringLiteral("link"), QStringLiteral("set"), name, QStringLiteral("up")}, error))
        return nullptr;
    if (routeDefault && !ip({QStringLiteral("route"), QStringLiteral("replace"), QStringLiteral("default"),
                             QStringLiteral("dev"), name},
                            error))
        return nullptr;
    return network;
}

QHostAddress TestNetwork::localAddress() const
{
    return address(1);
}

QHostAddress TestNetwork::broadcastAddress() const
{
    return address(255);
}

QHostAddress TestNetwork::address(int lastOctet) const
{
    return QHostAddress(QStringLiteral("10.213.%1.%2").arg(_thirdOctet).arg(lastOctet));
}

QString TestNetwork::networkText() const
{
    return QStringLiteral("10.213.%1.0").arg(_thirdOctet);
}

bool TestNetwork::addHost(int lastOctet, QString *error)
{
    // A /32 adds a local address without a second route to the subnet, which the /24 on the same
    // device already provides.
    return ip({QStringLiteral("addr"), QStringLiteral("add"), address(lastOctet).toString() + QStringLiteral("/32"),
               QStringLiteral("dev"), _name},
              error);
}

bool TestNetwork::removeHost(int lastOctet, QString *error)
{
    return ip({QStringLiteral("addr"), QStringLiteral("del"), address(lastOctet).toString() + QStringLiteral("/32"),
               QStringLiteral("dev"), _name},
              error);
}

} // namespace testsupport
