#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace platform::icmp {

// ICMP echo messages of both families: building requests, recognising replies.
namespace EchoPacket {

constexpr quint8 echoRequestV4 = 8;
constexpr quint8 echoReplyV4 = 0;
constexpr quint8 echoRequestV6 = 128;
constexpr quint8 echoReplyV6 = 129;
constexpr qsizetype headerSize = 8;
constexpr qsizetype defaultPayloadSize = 56;

// 56 bytes starting with a nonce, so that a reply meant for another request
// that happened to get the same identifier and sequence number is not taken
// for this one.
QByteArray defaultPayload(quint64 nonce);

// The Internet checksum (RFC 1071).
quint16 checksum(QByteArrayView data);

// An echo request. IPv4 gets its checksum here; for ICMPv6 the kernel fills it in.
QByteArray request(bool ipv6, quint16 identifier, quint16 sequenceNumber, QByteArrayView payload);

// Raw IPv4 sockets deliver the IP header too: the ICMP message behind it, or
// none when the datagram is not a well-formed IPv4/ICMP packet.
std::optional<QByteArrayView> icmpOfIpv4Datagram(QByteArrayView datagram);

// The sequence number of `icmp` when it is an echo reply of the family with
// `identifier` and a payload of the default size; none for anything else.
// `verifyChecksum`: the kernel has not done so (raw IPv4 sockets).
std::optional<quint16> replySequenceNumber(QByteArrayView icmp, bool ipv6, quint16 identifier, bool verifyChecksum);

// Whether the echo message `icmp` carries defaultPayload(nonce).
bool carriesPayload(QByteArrayView icmp, quint64 nonce);

} // namespace EchoPacket

} // namespace platform::icmp
