#include "helpers/ip-address.helper.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace app {

std::optional<QHostAddress> IpAddressHelper::parse(const QString &text)
{
    if (auto v4 = parseIpv4(text))
        return v4;
    // Characters outside Latin-1 become '?', which no literal holds.
    const QByteArray latin = text.toLatin1();
    if (latin.contains('\0'))
        return std::nullopt;
    in6_addr v6{};
    if (inet_pton(AF_INET6, latin.constData(), &v6) != 1)
        return std::nullopt;
    return QHostAddress(reinterpret_cast<const quint8 *>(&v6));
}

std::optional<QHostAddress> IpAddressHelper::parseIpv4(const QString &text)
{
    // Characters outside Latin-1 become '?', which no literal holds.
    const QByteArray latin = text.toLatin1();
    if (latin.contains('\0'))
        return std::nullopt;
    // inet_pton, unlike inet_aton, takes only the four-part decimal form.
    in_addr v4{};
    if (inet_pton(AF_INET, latin.constData(), &v4) != 1)
        return std::nullopt;
    return QHostAddress(ntohl(v4.s_addr));
}

} // namespace app
