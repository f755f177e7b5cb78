/*
 * Checks Wake-on-LAN packet building and MAC address parsing. WakeOnLanService::magicPacket
 * returns a variant holding either the packet bytes or a GenericError, and it passes MacAddress's
 * parse failure through. The parsing test runs a table of texts, each paired with its expected six
 * octets or with the failure.
 */
#include "host/shared/MacAddress.h"
#include "host/shared/WakeOnLanService.h"

#include <gtest/gtest.h>

#include <optional>

using host::GenericError;
using host::MacAddress;
using host::WakeOnLanService;

namespace {

// The exact reason that both a parse failure and a failed packet must carry.
const QString invalid = QStringLiteral("Invalid MAC address");

} // namespace

TEST(MagicPacket, IsSixFfBytesThenTheMacSixteenTimes)
{
    const auto packet = WakeOnLanService::magicPacket(MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")));
    ASSERT_TRUE(std::holds_alternative<QByteArray>(packet));
    const QByteArray &bytes = std::get<QByteArray>(packet);
    // 102 bytes are 6 sync bytes followed by 16 copies of the 6-byte address.
    ASSERT_EQ(bytes.size(), 102);
    EXPECT_EQ(bytes.left(6), QByteArray(6, char(0xFF)));
    // Copy k starts at offset 6 + 6k; for example, copy 15 spans bytes 96 through 101.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(bytes.mid(6 + 6 * k, 6), QByteArray::fromHex("AABBCCDDEEFF")) << "repeat " << k;

    // Case and separators do not change the packet.
    for (const char *text : {"aa:bb:cc:dd:ee:ff", "AA-BB-CC-DD-EE-FF", "aA:Bb-cC:dD-Ee:fF"}) {
        // Mixed case and mixed ':' and '-' separators must give byte-for-byte the same packet.
        const auto other = WakeOnLanService::magicPacket(MacAddress(QString::fromLatin1(text)));
        ASSERT_TRUE(std::holds_alternative<QByteArray>(other)) << text;
        EXPECT_EQ(std::get<QByteArray>(other), bytes) << text;
    }
}

TEST(MagicPacket, FailsWithTheParseErrorAndNoPacket)
{
    // Five groups cannot be parsed, so magicPacket returns the parse error and no bytes.
    const auto packet = WakeOnLanService::magicPacket(MacAddress(QStringLiteral("AA:BB:CC:DD:EE")));
    ASSERT_TRUE(std::holds_alternative<GenericError>(packet));
    EXPECT_EQ(std::get<GenericError>(packet), GenericError::error(invalid));
}

TEST(MacAddress, ParsesOnlyWholeTextsWithSixGroups)
{
    struct Case
    {
        QString text;
        std::optional<QByteArray> octets; // none: fails with "Invalid MAC address"
    };
    // Accepted texts vary case and mix ':' with '-'. Rejected ones have other separators, no
    // separators, too few or too many groups, a one-character or non-hex group, a "0x" prefix,
    // surrounding whitespace or line endings, a full-width letter, a trailing NUL (18 characters)
    // or a null QString.
    const Case cases[] = {
        {QStringLiteral("AA:BB:CC:DD:EE:FF"), QByteArray::fromHex("AABBCCDDEEFF")},
        {QStringLiteral("01:23:45:67:89:ab"), QByteArray::fromHex("0123456789AB")},
        {QStringLiteral("00-00-00-00-00-00"), QByteArray::fromHex("000000000000")},
        {QStringLiteral("AA:BB-CC:DD-EE:FF"), QByteArray::fromHex("AABBCCDDEEFF")},
        {QStringLiteral("0A-B0:c1-D2-e3:F4"), QByteArray::fromHex("0AB0C1D2E3F4")},
        // ',' splits, but the pattern only admits ':' and '-'.
        {QStringLiteral("AA,BB,CC,DD,EE,FF"), std::nullopt},
        {QStringLiteral("AA:BB,CC:DD:EE:FF"), std::nullopt},
        {QStringLiteral("AABBCCDDEEFF"), std::nullopt},
        {QStringLiteral("AA:BB:CC:DD:EE"), std::nullopt},
        {QStringLiteral("AA:BB:CC:DD:EE:FF:00"), std::nullopt},
        {QStringLiteral("AA.BB.CC.DD.EE.FF"), std::nullopt},
        {QStringLiteral("AA::BB:CC:DD:EE:F"), std::nullopt},
        {QStringLiteral("AA:BB:CC:DD:EE:FG"), std::nullopt},
        {QStringLiteral("0xA:BB:CC:DD:EE:FF"), std::nullopt},
        {QStringLiteral("AA:BB:CC:DD:EE:FF "), std::nullopt},
        {QStringLiteral(" AA:BB:CC:DD:EE:FF"), std::nullopt},
        {QStringLiteral("AA:BB:CC:DD:EE:FF\n"), std::nullopt},
        {QStringLiteral("AA:BB:CC:DD:EE:FF\r\n"), std::nullopt},
        {QString::fromUtf8("ＡA:BB:CC:DD:EE:FF"), std::nullopt}, // full-width letter
        {QString::fromLatin1("AA:BB:CC:DD:EE:FF\0", 18), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto result = MacAddress(c.text).octets();
        if (c.octets) {
            // On an unexpected failure, the message shows the parse reason.
            ASSERT_TRUE(std::holds_alternative<MacAddress::Octets>(result))
                << std::get<GenericError>(result).reason.toStdString();
            const auto &octets = std::get<MacAddress::Octets>(result);
            // Reads six bytes from the octets' storage as a QByteArray so they compare directly
            // against the expected hex.
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(octets.data()), 6), *c.octets);
        } else {
            ASSERT_TRUE(std::holds_alternative<GenericError>(result));
            EXPECT_EQ(std::get<GenericError>(result), GenericError::error(invalid));
        }
    }
}
