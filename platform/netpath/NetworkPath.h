#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringView>

namespace platform::netpath {

// How a path's interface reaches the network. Wi-Fi is Ethernet to the
// kernel's link layer, so it reports as wiredEthernet; nothing here needs to
// tell the two apart.
enum class InterfaceType {
    wiredEthernet,
    loopback,
    other, // tunnels: tun/tap, WireGuard, PPP, IP-in-IP, GRE, SIT, IPsec
};

struct NetworkInterface
{
    int index = 0;
    QString name;
    InterfaceType type = InterfaceType::wiredEthernet;

    bool operator==(const NetworkInterface &) const = default;
};

struct InterfaceAddress
{
    int interfaceIndex = 0;
    QHostAddress address;
    int prefixLength = 0;

    bool operator==(const InterfaceAddress &) const = default;
};

// A snapshot of the usable network: every interface that is up (a tunnel
// also running, with carrier), with the addresses they hold. Two snapshots
// compare equal when nothing a path user could notice has changed.
struct NetworkPath
{
    QList<NetworkInterface> availableInterfaces; // ordered by index
    QList<InterfaceAddress> addresses;           // ordered by interface, family, address

    bool usesInterfaceType(InterfaceType type) const;

    bool operator==(const NetworkPath &) const = default;
};

// Classifies a link from its hardware type (ARPHRD_*) and, when the kernel
// gives one, its driver kind (IFLA_INFO_KIND, e.g. "tun", "wireguard").
InterfaceType interfaceTypeFor(unsigned short hardwareType, QStringView kind);

} // namespace platform::netpath
