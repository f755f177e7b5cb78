/*
 * Sorts links into the three interface types: loopback by hardware type, tunnels by hardware type
 * or driver kind, and everything else as wiredEthernet.
 */
#include "platform/netpath/NetworkPath.h"

#include <linux/if_arp.h>

#include <algorithm>
#include <array>

namespace platform::netpath {

namespace {

// Driver kinds of tunnels that carry traffic somewhere else. A tap device
// reports the kind "tun" as well.
constexpr std::array kTunnelKinds{
    u"tun",    u"wireguard", u"ppp",    u"ipip",      u"ip6tnl", u"sit",  u"gre",  u"gretap",
    u"ip6gre", u"ip6gretap", u"erspan", u"ip6erspan", u"vti",    u"vti6", u"xfrm", u"l2tp",
};

// Hardware types used only by tunnels; a match settles the type without looking at the kind.
bool isTunnelHardware(unsigned short hardwareType)
{
    switch (hardwareType) {
    case ARPHRD_NONE: // tun, WireGuard
    case ARPHRD_PPP:
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE:
    case ARPHRD_IP6GRE:
        return true;
    default:
        return false;
    }
}

} // namespace

bool NetworkPath::usesInterfaceType(InterfaceType type) const
{
    return std::any_of(availableInterfaces.cbegin(), availableInterfaces.cend(),
                       [type](const NetworkInterface &interface) { return interface.type == type; });
}

// Checks run loopback first, then tunnel hardware, then the kind, so an Ethernet-framed tap device
// with kind "tun" becomes other; an empty kind matches no entry and yields wiredEthernet.
InterfaceType interfaceTypeFor(unsigned short hardwareType, QStringView kind)
{
    if (hardwareType == ARPHRD_LOOPBACK)
        return InterfaceType::loopback;
    if (isTunnelHardware(hardwareType))
        return InterfaceType::other;
    const bool tunnelKind = std::any_of(kTunnelKinds.cbegin(), kTunnelKinds.cend(),
                                        [kind](const char16_t *tunnel) { return kind == QStringView(tunnel); });
    return tunnelKind ? InterfaceType::other : InterfaceType::wiredEthernet;
}

} // namespace platform::netpath
