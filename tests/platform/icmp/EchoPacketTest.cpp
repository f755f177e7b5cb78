/*
 * Tests the ICMP echo helpers. request builds an echo request for IPv4 or IPv6 with an identifier,
 * sequence number and payload, and checksum computes the Internet checksum. replySequenceNumber
 * and carriesPayload decide whether received bytes answer one of our requests, and
 * icmpOfIpv4Datagram strips an IPv4 header. replyTo builds replies from real requests, so each
 * case differs from a valid reply in one way only.
 */
#include "platform/icmp/EchoPacket.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

using platform::icmp::EchoPacket::carriesPayload;
using platform::icmp::EchoPacket::checksum;
using platform::icmp::EchoPacket::defaultPayload;
using platform::icmp::EchoPacket::icmpOfIpv4Datagram;
using platform::icmp::EchoPacket::replySequenceNumber;
using platform::icmp::EchoPacket::request;

namespace {

// A reply as the peer would send it: our request with the type turned round.
QByteArray replyTo(const QByteArray &sent, bool ipv6)
{
    QByteArray reply = sent;
    // Type 0 is the ICMPv4 echo reply and 129 the ICMPv6 one; the code byte stays as it was in the
    // request.
    reply[0] = char(ipv6 ? 129 : 0);
    // The checksum is zeroed before recomputing so the sum does not include its old value; for
    // IPv6 it stays zero, as in a request.
    reply[2] = reply[3] = 0;
    if (!ipv6)
        qToBigEndian(checksum(reply), reply.data() + 2);
    return reply;
}

QByteArray withIpv4Header(const QByteArray &icmp, int optionWords = 0)
{
    QByteArray datagram(20 + 4 * optionWords, '\0');
    // 0x40 sets version 4, and the low nibble is the header length in 32-bit words: 5 for the bare
    // 20 bytes, or 7 with two option words.
    datagram[0] = char(0x40 | (5 + optionWords));
    datagram[9] = 1; // ICMP
    return datagram + icmp;
}

} // namespace

TEST(EchoPacket, RequestCarriesIdentifierSequenceAndValidChecksum)
{
    const QByteArray payload = defaultPayload(7);
    ASSERT_EQ(payload.size(), 56);
    const QByteArray v4 = request(false, 0xbeef, 0x0102, payload);
    // 8 header bytes plus the 56-byte payload.
    ASSERT_EQ(v4.size(), 64);
    EXPECT_EQ(quint8(v4[0]), 8);
    // The identifier is at offset 4 and the sequence number at offset 6, both big-endian.
    EXPECT_EQ(qFromBigEndian<quint16>(v4.constData() + 4), 0xbeef);
    EXPECT_EQ(qFromBigEndian<quint16>(v4.constData() + 6), 0x0102);
    EXPECT_EQ(checksum(v4), 0); // a correct checksum sums to zero
    EXPECT_EQ(v4.mid(8), payload);

    const QByteArray v6 = request(true, 1, 2, payload);
    EXPECT_EQ(quint8(v6[0]), 128);
    EXPECT_EQ(qFromBigEndian<quint16>(v6.constData() + 2), 0); // the kernel fills it in
}

TEST(EchoPacket, PayloadsOfDifferentClientsDiffer)
{
    EXPECT_NE(defaultPayload(1), defaultPayload(2));
}

TEST(EchoPacket, ChecksumOfOddLength)
{
    // RFC 1071's example words (sum 0xddf2), then one byte padded with zero:
    // 0xddf2 + 0xab00 = 0x188f2, folded 0x88f3, complemented 0x770c.
    const QByteArray data = QByteArray::fromHex("0001f203f4f5f6f7ab");
    EXPECT_EQ(checksum(data), 0x770c);
}

// Which replies pass the checks that need no table: the family's reply type,
// code 0, the socket's identifier, the default payload size, a valid checksum
// where the kernel did not check it, and the request's own payload.
TEST(EchoPacket, RecognisesRepliesToARequest)
{
    struct Case
    {
        const char *name;
        bool ipv6;
        std::function<void(QByteArray &reply)> change;
        bool accepted;
        bool verifyChecksum = false;
    };
    constexpr quint16 identifier = 0x4242;
    constexpr quint64 nonce = 0x0123456789abcdefULL;
    const auto nothing = [](QByteArray &) {};
    // Returns a change that overwrites one byte of the reply; for example, setByte(5, 0x43) turns
    // identifier 0x4242 into 0x4243.
    const auto setByte = [](int at, char value) { return [at, value](QByteArray &reply) { reply[at] = value; }; };
    const Case cases[] = {
        {"v4 reply", false, nothing, true},
        {"v6 reply", true, nothing, true},
        {"v4 reply, checksum verified", false, nothing, true, true},
        {"other identifier", false, setByte(5, 0x43), false},
        {"other payload", false, setByte(20, 'x'), false},
        {"other nonce", false, setByte(9, 0x77), false},
        {"short payload", false, [](QByteArray &r) { r.chop(1); }, false},
        {"long payload", false, [](QByteArray &r) { r.append('\0'); }, false},
        {"echo request, not reply", false, setByte(0, 8), false},
        {"v4 reply type on v6", true, setByte(0, 0), false},
        {"non-zero code", false, setByte(1, 1), false},
        {"bad checksum", false, setByte(2, 0x55), false, true},
        {"header only", false, [](QByteArray &r) { r.truncate(8); }, false},
        {"truncated header", false, [](QByteArray &r) { r.truncate(7); }, false},
    };
    for (const Case &c : cases) {
        // Sequence 0xfffe checks that a value near the top of the 16-bit range comes back intact.
        QByteArray reply = replyTo(request(c.ipv6, identifier, 0xfffe, defaultPayload(nonce)), c.ipv6);
        c.change(reply);
        const auto sequence = replySequenceNumber(reply, c.ipv6, identifier, c.verifyChecksum);
        // A reply counts only if both checks pass, so a changed payload is caught by
        // carriesPayload even when the header is accepted.
        const bool accepted = sequence && carriesPayload(reply, nonce);
        EXPECT_EQ(accepted, c.accepted) << c.name;
        if (c.accepted && sequence) {
            EXPECT_EQ(*sequence, 0xfffe) << c.name;
        }
    }
}

TEST(EchoPacket, Ipv4HeaderIsSkippedByItsLength)
{
    const QByteArray icmp = replyTo(request(false, 1, 0, defaultPayload(3)), false);
    EXPECT_EQ(icmpOfIpv4Datagram(withIpv4Header(icmp)), QByteArrayView(icmp));
    EXPECT_EQ(icmpOfIpv4Datagram(withIpv4Header(icmp, 2)), QByteArrayView(icmp));

    QByteArray notIcmp = withIpv4Header(icmp);
    // Protocol 17 is UDP, not ICMP, so the datagram is refused.
    notIcmp[9] = 17;
    EXPECT_FALSE(icmpOfIpv4Datagram(notIcmp));
    QByteArray badLength = withIpv4Header(icmp);
    // A header length of 4 words is below the 20-byte minimum, so the datagram is refused.
    badLength[0] = char(0x44);
    EXPECT_FALSE(icmpOfIpv4Datagram(badLength));
    // Keeping 27 bytes leaves only 7 after the 20-byte header, fewer than the 8-byte ICMP echo
    // header.
    EXPECT_FALSE(icmpOfIpv4Datagram(withIpv4Header(icmp).left(27)));
}
