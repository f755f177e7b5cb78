/*
 * Reads the default IPv4 route from the route table file, then takes the address and mask from
 * that route's interface. defaultRoute parses the table text and keeps the up route with
 * destination and mask zero and the lowest metric. read joins it with getifaddrs, and query only
 * wraps read. The table path comes from the constructor, so a prepared file can be used in its
 * place. Each result is turned from host-order integers into dotted text.
 */
#include "platform/plugins/wifi_info/LinuxWifiInfo.h"

#include <QFile>
#include <QList>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/route.h>
#include <netinet/in.h>

namespace platform::plugins {

namespace {

QString dotted(quint32 hostOrder)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(hostOrder >> 24)
        .arg((hostOrder >> 16) & 0xff)
        .arg((hostOrder >> 8) & 0xff)
        .arg(hostOrder & 0xff);
}

quint32 hostOrderOf(const sockaddr *address)
{
    // Callers pass only entries whose address family is AF_INET, so the sockaddr_in cast holds.
    return ntohl(reinterpret_cast<const sockaddr_in *>(address)->sin_addr.s_addr);
}

// /proc/net/route prints each address as the hexadecimal of its in-memory
// (network order) 32-bit value.
std::optional<quint32> routeAddress(QByteArrayView field)
{
    bool ok = false;
    // The hex field is read as a number and then converted from network order. On a little-endian
    // machine "0101A8C0" is 0x0101A8C0, and ntohl turns it into 0xC0A80101, that is 192.168.1.1.
    const quint32 raw = QByteArray(field.data(), field.size()).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return ntohl(raw);
}

struct InterfaceAddress
{
    quint32 address;
    quint32 mask;
};

} // namespace

LinuxWifiInfo::LinuxWifiInfo(QString routeTablePath)
    : _routeTablePath(std::move(routeTablePath))
{
}

QCoro::Task<WifiInfoResult> LinuxWifiInfo::query()
{
    co_return read();
}

std::optional<LinuxWifiInfo::DefaultRoute> LinuxWifiInfo::defaultRoute(QByteArrayView table)
{
    std::optional<DefaultRoute> best;
    // Only read once best is set, so its starting value never decides anything.
    qulonglong bestMetric = 0;
    const QList<QByteArray> lines = QByteArray(table.data(), table.size()).split('\n');
    // The first line names the columns.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // simplified() folds the tabs and runs of spaces between columns into single spaces, so
        // split(' ') yields one field per column.
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
        if (fields.size() < 8)
            continue;
        const auto destination = routeAddress(fields[1]);
        const auto gateway = routeAddress(fields[2]);
        const auto mask = routeAddress(fields[7]);
        bool flagsOk = false;
        const uint flags = fields[3].toUInt(&flagsOk, 16);
        bool metricOk = false;
        const qulonglong metric = fields[6].toULongLong(&metricOk);
        if (!destination || !gateway || !mask || !flagsOk || !metricOk)
            continue;
        if (*destination != 0 || *mask != 0 || !(flags & RTF_UP))
            continue;
        // A lower metric wins; on a tie the earlier line is kept.
        if (best && metric >= bestMetric)
            continue;
        best = DefaultRoute{QString::fromLocal8Bit(fields[0]),
                            (flags & RTF_GATEWAY) && *gateway != 0 ? std::optional(*gateway) : std::nullopt};
        bestMetric = metric;
    }
    return best;
}

WifiInfoResult LinuxWifiInfo::read() const
{
    QFile routes(_routeTablePath);
    // A missing or unreadable table is an error. A table that has no default route is not an
    // error: it gives all three fields absent.
    if (!routes.open(QIODevice::ReadOnly))
        return WifiInfoError{QStringLiteral("cannot read %1: %2").arg(_routeTablePath, routes.errorString())};
    const auto route = defaultRoute(routes.readAll());
    if (!route)
        return WifiAddresses{};

    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return WifiInfoError{QStringLiteral("cannot list the interface addresses")};
    QList<InterfaceAddress> addresses;
    // Only IPv4 entries that have both an address and a netmask are considered.
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_netmask)
            continue;
        // A labelled address ("eth0:1") belongs to its interface too.
        const QString name = QString::fromLocal8Bit(entry->ifa_name).section(u':', 0, 0);
        if (name == route->interfaceName)
            addresses.append({hostOrderOf(entry->ifa_addr), hostOrderOf(entry->ifa_netmask)});
    }
    // The list is freed before any later return, because everything needed has already been copied
    // into addresses.
    freeifaddrs(list);

    WifiAddresses result;
    if (route->gateway)
        result.gatewayAddress = dotted(*route->gateway);
    if (addresses.isEmpty())
        return result;
    // An interface may carry several addresses; the one on the gateway's subnet
    // is the network's, else the first (the kernel lists the primary first).
    InterfaceAddress chosen = addresses.first();
    if (route->gateway) {
        for (const InterfaceAddress &candidate : addresses) {
            if ((candidate.address & candidate.mask) == (*route->gateway & candidate.mask)) {
                chosen = candidate;
                break;
            }
        }
    }
    result.ipAddress = dotted(chosen.address);
    result.subnetMask = dotted(chosen.mask);
    return result;
}

} // namespace platform::plugins
