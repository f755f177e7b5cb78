#pragma once

#include <QHostAddress>
#include <QString>

#include <optional>

namespace app {

// Strict IP literals, as the system's peers write them: dotted quads without
// shorthand or leading zeros, and standard IPv6 text.
class IpAddressHelper
{
public:
    // An IPv4 or IPv6 literal; none for anything else (host names included).
    static std::optional<QHostAddress> parse(const QString &text);

    // An IPv4 literal only.
    static std::optional<QHostAddress> parseIpv4(const QString &text);
};

} // namespace app
