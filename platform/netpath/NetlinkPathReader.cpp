/*
 * Builds a NetworkPath snapshot from the kernel over a NETLINK_ROUTE socket by asking for a link
 * dump and then an address dump. readNetworkPath owns the socket and calls readOnce again while
 * either dump comes back flagged as interrupted. readOnce fills a map of links first, so the
 * address dump can keep only addresses on usable links. dump walks each received datagram message
 * by message, and parseLink and parseAddress walk route attributes through forEachAttribute, which
 * bounds every read by the declared lengths. Both lists end up in a fixed order, so two snapshots
 * of the same state compare equal.
 */
#include "platform/netpath/NetlinkPathReader.h"

#include <QtEndian>

#include <linux/if_addr.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace platform::netpath {

namespace {

// A dump that a change interrupted is asked again; after this many tries the
// reader gives up and the next change notification tries afresh.
constexpr int kDumpAttempts = 5;
// The kernel answers a dump at once; the bound only keeps a wedged socket from
// stalling the main thread.
constexpr int kReceiveTimeoutMs = 2000;
// The buffer for one datagram; an answer larger than this is reported as truncated and fails the
// dump rather than being parsed in part.
constexpr std::size_t kReceiveBufferBytes = 64 * 1024;

// Closes the descriptor on every return from readNetworkPath; -1 means there is nothing to close.
struct SocketGuard
{
    int fd = -1;
    ~SocketGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Turns an errno value into text prefixed with the failing step, as in "netlink request: "
// followed by strerror's message.
QString systemError(const char *what, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(error)));
}

// Visits the route attributes in [data, data + length).
void forEachAttribute(
    const unsigned char *data, std::size_t length,
    const std::function<void(unsigned short type, const unsigned char *payload, std::size_t size)> &visit)
{
    // memcpy is used because attribute data need not be aligned for rtattr; an attribute shorter
    // than its own header or longer than the bytes left ends the walk instead of reading past the
    // message.
    while (length >= sizeof(rtattr)) {
        rtattr attribute;
        std::memcpy(&attribute, data, sizeof attribute);
        if (attribute.rta_len < sizeof(rtattr) || attribute.rta_len > length)
            return;
        // NLA_TYPE_MASK strips the nested and byte-order flag bits from the type; the payload
        // starts after the aligned attribute header.
        visit(attribute.rta_type & NLA_TYPE_MASK, data + RTA_LENGTH(0), attribute.rta_len - RTA_LENGTH(0));
        // Attributes are padded to 4 bytes, and the min keeps an unpadded last attribute from
        // stepping past the end: rta_len 5 aligns to 8 while only 5 bytes may remain.
        const std::size_t step = std::min<std::size_t>(RTA_ALIGN(attribute.rta_len), length);
        data += step;
        length -= step;
    }
}

// strnlen bounds the text by the payload size, so a string without its NUL does not run off the
// attribute.
QString attributeText(const unsigned char *payload, std::size_t size)
{
    const auto *text = reinterpret_cast<const char *>(payload);
    return QString::fromUtf8(text, qsizetype(strnlen(text, size)));
}

struct Link
{
    NetworkInterface interface;
    // Up, and for a tunnel running too: a tunnel without carrier is the
    // leftover of a VPN client that died, and carries nothing.
    bool usable = false;
};

// interrupted means the dump reached its end but the kernel flagged that the table changed
// meanwhile, so its content may be inconsistent.
enum class DumpResult { complete, interrupted, failed };

// Sends one dump request and hands every answering message to `visit`.
DumpResult dump(int fd, unsigned short requestType, unsigned seq, const std::function<void(const nlmsghdr &)> &visit,
                QString *error)
{
    // The union sizes the request for the larger family header, while nlmsg_len sends only the one
    // the request type needs; zero-filling leaves the family AF_UNSPEC, which asks for every
    // family.
    struct
    {
        nlmsghdr header;
        union {
            ifinfomsg link;
            ifaddrmsg address;
        } body;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(requestType == RTM_GETLINK ? sizeof(ifinfomsg) : sizeof(ifaddrmsg));
    request.header.nlmsg_type = requestType;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = seq;
    // A destination port id of 0 addresses the kernel.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel) < 0) {
        *error = systemError("netlink request", errno);
        return DumpResult::failed;
    }

    // uint64 elements give the buffer 8-byte alignment, so the nlmsghdr casts below are aligned.
    std::vector<std::uint64_t> buffer(kReceiveBufferBytes / sizeof(std::uint64_t)); // aligned for nlmsghdr
    bool interrupted = false;
    for (;;) {
        sockaddr_nl from{};
        iovec vector{buffer.data(), kReceiveBufferBytes};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &vector;
        message.msg_iovlen = 1;
        // With the receive time-out set in readNetworkPath, a silent kernel makes this return an
        // error, which fails the dump instead of blocking.
        const ssize_t received = ::recvmsg(fd, &message, 0);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            *error = systemError("netlink answer", errno);
            return DumpResult::failed;
        }
        if (message.msg_flags & MSG_TRUNC) {
            *error = QStringLiteral("netlink answer larger than the receive buffer");
            return DumpResult::failed;
        }
        // Datagrams from any port other than the kernel's are skipped.
        if (from.nl_pid != 0)
            continue; // only the kernel answers dumps

        const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.data());
        std::size_t remaining = std::size_t(received);
        // A message with an impossible length abandons the rest of this datagram, and the loop
        // waits for the next one.
        while (remaining >= sizeof(nlmsghdr)) {
            const auto *header = reinterpret_cast<const nlmsghdr *>(bytes);
            if (header->nlmsg_len < sizeof(nlmsghdr) || header->nlmsg_len > remaining)
                break;
            // Messages of another sequence, left from an earlier request, are ignored; the
            // interrupted flag, once set by any part of the dump, marks the whole dump.
            if (header->nlmsg_seq == seq) {
                if (header->nlmsg_flags & NLM_F_DUMP_INTR)
                    interrupted = true;
                if (header->nlmsg_type == NLMSG_DONE)
                    return interrupted ? DumpResult::interrupted : DumpResult::complete;
                // The error payload carries a negated errno; the copy is bounded by what the
                // message holds, and any part not received stays zero.
                if (header->nlmsg_type == NLMSG_ERROR) {
                    nlmsgerr failure{};
                    std::memcpy(&failure, NLMSG_DATA(header),
                                std::min<std::size_t>(sizeof failure, header->nlmsg_len - NLMSG_HDRLEN));
                    *error = systemError("netlink dump", -failure.error);
                    return DumpResult::failed;
                }
                visit(*header);
            }
            const std::size_t step = std::min<std::size_t>(NLMSG_ALIGN(header->nlmsg_len), remaining);
            bytes += step;
            remaining -= step;
        }
    }
}

// Accepts only RTM_NEWLINK messages holding a whole ifinfomsg; the kind comes from IFA_INFO_KIND
// nested inside IFLA_LINKINFO. A link of type other, such as a wireguard link that is up but not
// running, is kept but marked unusable.
std::optional<Link> parseLink(const nlmsghdr &header)
{
    if (header.nlmsg_type != RTM_NEWLINK || header.nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg)))
        return std::nullopt;
    ifinfomsg info{};
    std::memcpy(&info, NLMSG_DATA(&header), sizeof info);
    Link link;
    link.interface.index = info.ifi_index;
    QString kind;
    const auto *attributes = static_cast<const unsigned char *>(NLMSG_DATA(&header)) + NLMSG_ALIGN(sizeof(ifinfomsg));
    forEachAttribute(attributes, header.nlmsg_len - NLMSG_LENGTH(sizeof(ifinfomsg)),
                     [&](unsigned short type, const unsigned char *payload, std::size_t size) {
                         if (type == IFLA_IFNAME) {
                             link.interface.name = attributeText(payload, size);
                         } else if (type == IFLA_LINKINFO) {
                             forEachAttribute(
                                 payload, size,
                                 [&](unsigned short inner, const unsigned char *value, std::size_t length) {
                                     if (inner == IFLA_INFO_KIND)
                                         kind = attributeText(value, length);
                                 });
                         }
                     });
    // kind stays empty when the kernel sent no driver kind, leaving the hardware type to decide.
    link.interface.type = interfaceTypeFor(info.ifi_type, kind);
    link.usable =
        (info.ifi_flags & IFF_UP) && (link.interface.type != InterfaceType::other || (info.ifi_flags & IFF_RUNNING));
    return link;
}

// Accepts only IPv4 and IPv6 addresses; an address attribute shorter than the family's address
// size is ignored.
std::optional<InterfaceAddress> parseAddress(const nlmsghdr &header)
{
    if (header.nlmsg_type != RTM_NEWADDR || header.nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg)))
        return std::nullopt;
    ifaddrmsg info{};
    std::memcpy(&info, NLMSG_DATA(&header), sizeof info);
    if (info.ifa_family != AF_INET && info.ifa_family != AF_INET6)
        return std::nullopt;
    const std::size_t addressSize = info.ifa_family == AF_INET ? 4 : 16;
    // On point-to-point links IFA_ADDRESS is the peer; IFA_LOCAL is ours.
    std::optional<QHostAddress> local;
    std::optional<QHostAddress> address;
    const auto *attributes = static_cast<const unsigned char *>(NLMSG_DATA(&header)) + NLMSG_ALIGN(sizeof(ifaddrmsg));
    forEachAttribute(attributes, header.nlmsg_len - NLMSG_LENGTH(sizeof(ifaddrmsg)),
                     [&](unsigned short type, const unsigned char *payload, std::size_t size) {
                         if ((type != IFA_LOCAL && type != IFA_ADDRESS) || size < addressSize)
                             return;
                         // IPv4 bytes arrive in network order and are turned into the host-order
                         // number QHostAddress takes; IPv6 bytes are read as 16 raw bytes.
                         const QHostAddress value =
                             addressSize == 4 ? QHostAddress(qFromBigEndian<quint32>(payload)) : QHostAddress(payload);
                         (type == IFA_LOCAL ? local : address) = value;
                     });
    if (!local && !address)
        return std::nullopt;
    // IFA_LOCAL wins when both attributes are present, so a point-to-point link reports its own
    // address rather than its peer's.
    return InterfaceAddress{int(info.ifa_index), local ? *local : *address, info.ifa_prefixlen};
}

bool addressBefore(const InterfaceAddress &a, const InterfaceAddress &b)
{
    return std::make_tuple(a.interfaceIndex, int(a.address.protocol()), a.address.toString(), a.prefixLength) <
           std::make_tuple(b.interfaceIndex, int(b.address.protocol()), b.address.toString(), b.prefixLength);
}

// The link dump runs first because the address dump looks up each address's link; seq is raised
// before each dump so leftover answers of the previous one are ignored. interrupted is set only
// when both dumps succeed.
std::optional<NetworkPath> readOnce(int fd, unsigned &seq, bool &interrupted, QString *error)
{
    std::map<int, Link> links;
    const DumpResult linkResult = dump(
        fd, RTM_GETLINK, ++seq,
        [&](const nlmsghdr &header) {
            if (auto link = parseLink(header))
                links[link->interface.index] = *link;
        },
        error);
    if (linkResult == DumpResult::failed)
        return std::nullopt;

    NetworkPath path;
    const DumpResult addressResult = dump(
        fd, RTM_GETADDR, ++seq,
        [&](const nlmsghdr &header) {
            auto address = parseAddress(header);
            if (!address)
                return;
            const auto link = links.find(address->interfaceIndex);
            if (link != links.end() && link->second.usable)
                path.addresses.append(*address);
        },
        error);
    if (addressResult == DumpResult::failed)
        return std::nullopt;

    interrupted = linkResult == DumpResult::interrupted || addressResult == DumpResult::interrupted;
    // Iterating the map lists the usable interfaces in index order.
    for (const auto &[index, link] : links) {
        if (link.usable)
            path.availableInterfaces.append(link.interface);
    }
    std::sort(path.addresses.begin(), path.addresses.end(), addressBefore);
    return path;
}

} // namespace

// A null error sends the reason to a local string; a failed read returns at once, while an
// interrupted one is tried again, up to kDumpAttempts times, on the same socket with fresh
// sequence numbers.
std::optional<NetworkPath> readNetworkPath(QString *error)
{
    QString ignored;
    QString &reason = error ? *error : ignored;
    SocketGuard socket{::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)};
    if (socket.fd < 0) {
        reason = systemError("netlink socket", errno);
        return std::nullopt;
    }
    // 2000 ms becomes 2 seconds and 0 microseconds.
    timeval timeout{kReceiveTimeoutMs / 1000, (kReceiveTimeoutMs % 1000) * 1000};
    if (::setsockopt(socket.fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) {
        reason = systemError("netlink receive time-out", errno);
        return std::nullopt;
    }
    unsigned seq = 0;
    for (int attempt = 0; attempt < kDumpAttempts; ++attempt) {
        bool interrupted = false;
        auto path = readOnce(socket.fd, seq, interrupted, &reason);
        if (!path || !interrupted)
            return path;
    }
    reason = QStringLiteral("netlink dump kept being interrupted by changes");
    return std::nullopt;
}

} // namespace platform::netpath
