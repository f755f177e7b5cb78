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
constexpr quint32 sequenceSpace = 65536;
constexpr qsizetype ipv4MinimumHeader = 20;
constexpr quint8 protocolIcmp = 1;

quint16 readBigEndian16(QByteArrayView bytes, qsizetype offset)
{
    return qFromBigEndian<quint16>(bytes.data() + offset);
}

bool sameAddress(const QHostAddress &a, const QHostAddress &b)
{
    // Scope ids are left out: a reply to a link-local target carries the
    // interface index whether or not the target text named it.
    if (a.protocol() != b.protocol())
        return false;
    if (a.protocol() == QAbstractSocket::IPv4Protocol)
        return a.toIPv4Address() == b.toIPv4Address();
    const Q_IPV6ADDR x = a.toIPv6Address();
    const Q_IPV6ADDR y = b.toIPv6Address();
    return std::memcmp(x.c, y.c, sizeof x.c) == 0;
}

} // namespace

QByteArray EchoPacket::defaultPayload(quint64 nonce)
{
    QByteArray payload(defaultPayloadSize, Qt::Uninitialized);
    qToBigEndian(nonce, payload.data());
    for (qsizetype i = qsizetype(sizeof nonce); i < payload.size(); ++i)
        payload[i] = char(i);
    return payload;
}

quint16 EchoPacket::checksum(QByteArrayView data)
{
    quint32 sum = 0;
    qsizetype i = 0;
    for (; i + 1 < data.size(); i += 2)
        sum += readBigEndian16(data, i);
    if (i < data.size())
        sum += quint32(quint8(data[i])) << 8;
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

QByteArray EchoPacket::request(bool ipv6, quint16 identifier, quint16 sequenceNumber, QByteArrayView payload)
{
    QByteArray packet(headerSize, '\0');
    packet[typeOffset] = char(ipv6 ? echoRequestV6 : echoRequestV4);
    packet[codeOffset] = 0;
    qToBigEndian(identifier, packet.data() + identifierOffset);
    qToBigEndian(sequenceNumber, packet.data() + sequenceOffset);
    packet.append(payload.data(), payload.size());
    if (!ipv6)
        qToBigEndian(checksum(packet), packet.data() + checksumOffset);
    return packet;
}

std::optional<QByteArrayView> EchoPacket::icmpOfIpv4Datagram(QByteArrayView datagram)
{
    if (datagram.size() < ipv4MinimumHeader)
        return std::nullopt;
    const auto first = quint8(datagram[0]);
    const qsizetype headerLength = qsizetype(first & 0x0f) * 4;
    if ((first >> 4) != 4 || headerLength < ipv4MinimumHeader || datagram.size() < headerLength + headerSize)
        return std::nullopt;
    if (quint8(datagram[9]) != protocolIcmp)
        return std::nullopt;
    return datagram.sliced(headerLength);
}

void EchoRequests::recordSent()
{
    ++nextSequenceNumber;
    if (sentCount < sequenceSpace)
        ++sentCount;
}

std::optional<quint16> EchoRequests::matchReply(QByteArrayView icmp, const QHostAddress &source,
                                                bool verifyChecksum) const
{
    if (icmp.size() < EchoPacket::headerSize)
        return std::nullopt;
    const quint8 replyType = ipv6 ? EchoPacket::echoReplyV6 : EchoPacket::echoReplyV4;
    if (quint8(icmp[typeOffset]) != replyType || icmp[codeOffset] != 0)
        return std::nullopt;
    if (verifyChecksum && EchoPacket::checksum(icmp) != 0)
        return std::nullopt;
    if (readBigEndian16(icmp, identifierOffset) != identifier)
        return std::nullopt;
    const quint16 sequenceNumber = readBigEndian16(icmp, sequenceOffset);
    // Sent: the `sentCount` numbers just before `nextSequenceNumber`, modulo 2^16.
    const quint16 age = quint16(nextSequenceNumber - 1 - sequenceNumber);
    if (quint32(age) >= sentCount)
        return std::nullopt;
    if (icmp.sliced(EchoPacket::headerSize) != QByteArrayView(payload))
        return std::nullopt;
    if (!sameAddress(source, target))
        return std::nullopt;
    return sequenceNumber;
}

} // namespace platform::icmp
