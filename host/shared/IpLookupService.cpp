/*
 * Resolves a host name through the shared address lookup and turns the first result into numeric
 * address text with getnameinfo. It returns none when nothing resolves or when the conversion
 * fails.
 */
#include "host/shared/IpLookupService.h"

#include "platform/posix/AddressLookup.h"

#include <netdb.h>

#include <cstring>

namespace host {

namespace {
// NI_MAXHOST, the size getnameinfo documents for any host text.
constexpr std::size_t hostTextBufferSize = 1025;
} // namespace

std::optional<QString> IpLookupService::ipLookup(const QString &host)
{
    const platform::posix::AddressLookupResult result = platform::posix::lookupAddresses(host.toUtf8(), AF_UNSPEC);
    if (result.addresses.empty())
        return std::nullopt;
    const platform::posix::ResolvedSocketAddress &first = result.addresses.front();
    char text[hostTextBufferSize] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr *>(&first.address), first.length, text, sizeof text, nullptr, 0,
                    NI_NUMERICHOST) != 0)
        return std::nullopt;
    // The buffer starts zero-filled, so strnlen finds the end of the text without reading past the
    // buffer.
    return QString::fromUtf8(text, qsizetype(strnlen(text, sizeof text)));
}

} // namespace host
