#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>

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

// 56 bytes starting with the client's nonce, so a reply meant for an earlier
// client that happened to get the same identifier is not taken for ours.
QByteArray defaultPayload(quint64 nonce);

// The Internet checksum (RFC 1071).
quint16 checksum(QByteArrayView data);

// An echo request. IPv4 gets its checksum here; for ICMPv6 the kernel fills it in.
QByteArray request(bool ipv6, quint16 identifier, quint16 sequenceNumber, QByteArrayView payload);

// Raw IPv4 sockets deliver the IP header too: the ICMP message behind it, or
// none when the datagram is not a well-formed IPv4/ICMP packet.
std::optional<QByteArrayView> icmpOfIpv4Datagram(QByteArrayView datagram);

} // namespace EchoPacket

// The requests a client has sent, and the test a reply must pass to be ours.
struct EchoRequests
{
    bool ipv6 = false;
    quint16 identifier = 0;
    QByteArray payload;
    QHostAddress target;
    quint16 nextSequenceNumber = 0;
    quint32 sentCount = 0; // at most 65536: every sequence number is then in use

    void recordSent();

    // The sequence number of `icmp` when it is an echo reply from the target
    // with our identifier and payload to a sequence number we sent.
    // `verifyChecksum`: the kernel has not done so (raw IPv4 sockets).
    std::optional<quint16> matchReply(QByteArrayView icmp, const QHostAddress &source, bool verifyChecksum) const;
};

} // namespace platform::icmp
