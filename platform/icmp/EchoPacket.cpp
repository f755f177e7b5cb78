/*
 * Builds ICMP echo requests in network byte order and checks received messages against what was
 * sent: an IPv4 header is stripped first, then only an echo reply of the right family, size,
 * identifier and, when asked, checksum yields a sequence number, and the payload can be compared
 * with the nonce pattern. Fields sit at fixed offsets of the 8-byte header.
 */
#include "platform/icmp/EchoPacket.h"

#include <QtEndian>

#include <cstring>

namespace platform::icmp {

namespace {

constexpr int typeOffset = 0;
constexpr int codeOffset = 1;
constexpr int checksumOffset = 2;
constexpr int identifierOffset = 4;
constexpr int sequenceOffset = 6;
constexpr qsizetype ipv4MinimumHeader = 20;
constexpr quint8 protocolIcmp = 1;

quint16 readBigEndian16(QByteArrayView bytes, qsizetype offset)
{
    return qFromBigEndian<quint16>(bytes.data() + offset);
}

} // namespace

QByteArray EchoPacket::defaultPayload(quint64 nonce)
{
    // Layout: an 8-byte big-endian nonce, then byte i holds i for i from 8 to 55, the pattern
    // carriesPayload checks.
    QByteArray payload(defaultPayloadSize, Qt::Uninitialized);
    qToBigEndian(nonce, payload.data());
    for (qsizetype i = qsizetype(sizeof nonce); i < payload.size(); ++i)
        payload[i] = char(i);
    return payload;
}

quint16 EchoPacket::checksum(QByteArrayView data)
{
    // A 64-byte echo message adds at most 32 words of 0xffff, far within 32 bits before folding.
    quint32 sum = 0;
    qsizetype i = 0;
    for (; i + 1 < data.size(); i += 2)
        sum += readBigEndian16(data, i);
    // An odd last byte is padded with zero on the right: a final 0xAB counts as 0xAB00.
    if (i < data.size())
        sum += quint32(quint8(data[i])) << 8;
    // Carries fold back in: 0x1fffe becomes 0xfffe + 1 = 0xffff.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

QByteArray EchoPacket::request(bool ipv6, quint16 identifier, quint16 sequenceNumber, QByteArrayView payload)
{
    // The checksum field starts at zero, as the sum must be taken over the message with that field
    // zero.
    QByteArray packet(headerSize, '\0');
    packet[typeOffset] = char(ipv6 ? echoRequestV6 : echoRequestV4);
    packet[codeOffset] = 0;
    qToBigEndian(identifier, packet.data() + identifierOffset);
    qToBigEndian(sequenceNumber, packet.data() + sequenceOffset);
    packet.append(payload.data(), payload.size());
    // For ICMPv6 the field stays zero here.
    if (!ipv6)
        qToBigEndian(checksum(packet), packet.data() + checksumOffset);
    return packet;
}

std::optional<QByteArrayView> EchoPacket::icmpOfIpv4Datagram(QByteArrayView datagram)
{
    if (datagram.size() < ipv4MinimumHeader)
        return std::nullopt;
    const auto first = quint8(datagram[0]);
    // The low nibble counts 32-bit words: a first byte of 0x45 means version 4 and 5 * 4 = 20
    // header bytes.
    const qsizetype headerLength = qsizetype(first & 0x0f) * 4;
    // Also requires room for the 8-byte ICMP header behind any options.
    if ((first >> 4) != 4 || headerLength < ipv4MinimumHeader || datagram.size() < headerLength + headerSize)
        return std::nullopt;
    // Byte 9 of the IPv4 header is the protocol.
    if (quint8(datagram[9]) != protocolIcmp)
        return std::nullopt;
    return datagram.sliced(headerLength);
}

std::optional<quint16> EchoPacket::replySequenceNumber(QByteArrayView icmp, bool ipv6, quint16 identifier,
                                                       bool verifyChecksum)
{
    // Only 8 + 56 = 64 bytes match, which is what request sends with defaultPayload.
    if (icmp.size() != headerSize + defaultPayloadSize)
        return std::nullopt;
    if (quint8(icmp[typeOffset]) != (ipv6 ? echoReplyV6 : echoReplyV4) || icmp[codeOffset] != 0)
        return std::nullopt;
    // Summing a message whose checksum field is right folds to 0xffff, whose complement is 0.
    if (verifyChecksum && checksum(icmp) != 0)
        return std::nullopt;
    if (readBigEndian16(icmp, identifierOffset) != identifier)
        return std::nullopt;
    return readBigEndian16(icmp, sequenceOffset);
}

bool EchoPacket::carriesPayload(QByteArrayView icmp, quint64 nonce)
{
    if (icmp.size() != headerSize + defaultPayloadSize)
        return false;
    if (qFromBigEndian<quint64>(icmp.data() + headerSize) != nonce)
        return false;
    // Starts after the 8 nonce bytes; each later byte must equal its own index.
    for (qsizetype i = qsizetype(sizeof nonce); i < defaultPayloadSize; ++i) {
        if (icmp[headerSize + i] != char(i))
            return false;
    }
    return true;
}

} // namespace platform::icmp
