#pragma once

#include <QByteArray>

#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform::posix {

// One address the system resolver gave.
struct ResolvedSocketAddress
{
    sockaddr_storage address{};
    socklen_t length = 0;
    int family() const { return address.ss_family; }
};

// What the system resolver answered for a name.
struct AddressLookupResult
{
    // IPv4 and IPv6 addresses only, in the resolver's order.
    std::vector<ResolvedSocketAddress> addresses;
    // getaddrinfo's status (0 when it answered) and, for EAI_SYSTEM, errno.
    int status = 0;
    int systemError = 0;
};

// The one place that asks the system resolver (getaddrinfo) for the addresses
// of `host`, of `family` (AF_INET, AF_INET6 or AF_UNSPEC), with getaddrinfo
// `flags`. Blocks for as long as the resolver takes; safe on any thread. The
// callers differ in what they make of it: the device core's asynchronous
// lookups, the host's IpLookupService and the echo client's lookup.
inline AddressLookupResult lookupAddresses(const QByteArray &host, int family, int flags = 0)
{
    AddressLookupResult result;
    // A NUL inside the text would make the resolver look up only its start.
    if (host.contains('\0')) {
        result.status = EAI_NONAME;
        return result;
    }
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_DGRAM; // one entry per address, not one per socket type
    hints.ai_flags = flags;
    addrinfo *list = nullptr;
    errno = 0;
    result.status = ::getaddrinfo(host.constData(), nullptr, &hints, &list);
    if (result.status != 0) {
        result.systemError = errno;
        return result;
    }
    for (const addrinfo *entry = list; entry; entry = entry->ai_next) {
        if ((entry->ai_family != AF_INET && entry->ai_family != AF_INET6) || !entry->ai_addr ||
            entry->ai_addrlen > sizeof(sockaddr_storage) || (family != AF_UNSPEC && entry->ai_family != family))
            continue;
        ResolvedSocketAddress found;
        std::memcpy(&found.address, entry->ai_addr, entry->ai_addrlen);
        found.length = entry->ai_addrlen;
        result.addresses.push_back(found);
    }
    ::freeaddrinfo(list);
    return result;
}

} // namespace platform::posix
