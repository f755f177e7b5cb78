#pragma once

#include <QString>

#include <optional>

namespace host {

// Resolves a host name to the numeric text of its first address.
struct IpLookupService
{
    // Blocks the calling thread until the system resolver has answered. The
    // first address in the resolver's order wins, IPv4 or IPv6. Every failure
    // gives none.
    static std::optional<QString> ipLookup(const QString &host);
};

} // namespace host
