#include "host/shared/IpLookupService.h"

#include <netdb.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>

namespace host {

namespace {
// NI_MAXHOST, the size getnameinfo documents for any host text.
constexpr std::size_t hostTextBufferSize = 1025;

struct AddrInfoDeleter
{
    void operator()(addrinfo *list) const { freeaddrinfo(list); }
};
} // namespace

std::optional<QString> IpLookupService::ipLookup(const QString &host)
{
    const QByteArray name = host.toUtf8();
    // A NUL inside the text would make the resolver look up only its start.
    if (name.contains('\0'))
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One entry per address, not one per socket type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    const std::unique_ptr<addrinfo, AddrInfoDeleter> list(found);

    const addrinfo *first = list.get();
    if (!first->ai_addr || (first->ai_family != AF_INET && first->ai_family != AF_INET6))
        return std::nullopt;

    char text[hostTextBufferSize] = {};
    if (getnameinfo(first->ai_addr, first->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
        return std::nullopt;
    return QString::fromUtf8(text, qsizetype(strnlen(text, sizeof text)));
}

} // namespace host
