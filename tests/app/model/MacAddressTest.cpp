/*
 * Tests app::MacAddress. Its bytes() parse is checked against a table of accepted and refused
 * texts and against the host's own host::MacAddress parser over many generated texts. The tests
 * also check that the typed text is kept unchanged in id. A refused text throws MacAddressError
 * carrying the invalidAddress message, both from message() and from what().
 */
#include "types/mac-address.h"

#include "host/shared/MacAddress.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <variant>

using app::MacAddress;
using app::MacAddressError;

namespace {

struct MacCase
{
    const char *text;
    std::optional<std::array<qint64, 6>> bytes; // none: fails with `message`
    QString message;
};

// The six numbers of AA:BB:CC:DD:EE:FF in decimal, 0xAA being 170.
constexpr std::array<qint64, 6> aabbcc{170, 187, 204, 221, 238, 255};

class MacAddressBytes : public testing::TestWithParam<MacCase>
{
};

TEST_P(MacAddressBytes, FollowsTheAppRules)
{
    const MacCase &c = GetParam();
    const MacAddress address(QString::fromUtf8(c.text));
    if (c.bytes) {
        EXPECT_EQ(address.bytes(), *c.bytes);
        return;
    }
    try {
        (void)address.bytes();
        FAIL() << "no failure for " << c.text;
    } catch (const MacAddressError &error) {
        EXPECT_EQ(error.message(), c.message);
        // what() carries the same text as message().
        EXPECT_EQ(QString::fromStdString(error.what()), c.message);
    }
}

// The whole text must be the address, as the host's magic packet requires.
INSTANTIATE_TEST_SUITE_P(Table, MacAddressBytes,
                         testing::Values(MacCase{"AA:BB:CC:DD:EE:FF", aabbcc, {}},
                                         MacCase{"aa-bb-cc-dd-ee-ff", aabbcc, {}},
                                         MacCase{"AA:BB-CC:DD-EE:FF", aabbcc, {}},
                                         MacCase{"00:11:22:33:44:55", std::array<qint64, 6>{0, 17, 34, 51, 68, 85}, {}},
                                         MacCase{"0A:0B:0C:0D:0E:0F1", std::nullopt, MacAddressError::invalidAddress},
                                         MacCase{"AA:BB:CC:DD:EE:FFF", std::nullopt, MacAddressError::invalidAddress},
                                         MacCase{"AA:BB:CC:DD:EE:FF ", std::nullopt, MacAddressError::invalidAddress},
                                         MacCase{"AA:BB:CC:DD:EE:FF\n", std::nullopt, MacAddressError::invalidAddress},
                                         MacCase{"AA:BB:CC:DD:EE:FFX", std::nullopt, MacAddressError::invalidAddress},
                                         MacCase{"AA:BB:CC:DD:EE:FF,00", std::nullopt, MacAddressError::invalidAddress},
                                         MacCase{"AA:BB:CC:DD:EE:FF:00", std::nullopt, MacAddressError::invalidAddress},
                                         MacCase{"AA:BB:CC:DD:EE:FF-", std::nullopt, MacAddressError::invalidAddress},
                                         MacCase{"AABBCCDDEEFF", std::nullopt, MacAddressError::invalidAddress},
                                         MacCase{"AA:BB:CC:DD:EE:FG", std::nullopt, MacAddressError::invalidAddress},
                                         MacCase{"AA,BB,CC,DD,EE,FF", std::nullopt, MacAddressError::invalidAddress},
                                         MacCase{" AA:BB:CC:DD:EE:FF", std::nullopt, MacAddressError::invalidAddress},
                                         MacCase{"", std::nullopt, MacAddressError::invalidAddress}));

// Every text the App's check accepts, the host turns into a magic packet with
// the same six numbers, and every text it refuses the host refuses too: over
// every one-character change of valid addresses and a spread of random texts.
TEST(MacAddress, AcceptsExactlyWhatTheHostAccepts)
{
    // Starting texts, one refused and one accepted with mixed case and mixed separators.
    QStringList texts{QStringLiteral("0A:0B:0C:0D:0E:0F1"), QStringLiteral("aa-BB:cc-DD:ee-FF")};
    // Hex digits in both cases, a non-hex letter, separators, other punctuation, whitespace and a
    // non-ASCII letter.
    const QString alphabet = QStringLiteral("0aFfGg:-,. \n\u00E9");
    for (const QString &valid : {QStringLiteral("0A:0B:0C:0D:0E:0F"), QStringLiteral("aa-bb-cc-dd-ee-ff")}) {
        // at runs up to size so a character can be inserted at the end; removals and replacements
        // only happen inside the text.
        for (qsizetype at = 0; at <= valid.size(); ++at) {
            if (at < valid.size())
                texts << QString(valid).remove(at, 1);
            for (QChar c : alphabet) {
                texts << QString(valid).insert(at, c);
                if (at < valid.size())
                    texts << QString(valid).replace(at, 1, c);
            }
        }
    }
    // Fixed seed; lengths of 14 to 19 are close to the 17 characters of a valid address.
    QRandomGenerator random(20);
    for (int i = 0; i < 2000; ++i) {
        QString text;
        const int length = random.bounded(14, 20);
        for (int j = 0; j < length; ++j)
            text += alphabet[random.bounded(int(alphabet.size()))];
        texts << text;
    }

    int accepted = 0;
    for (const QString &text : texts) {
        // The host's parse gives a variant, and holding Octets means it accepted the text.
        const auto octets = host::MacAddress(text).octets();
        std::optional<std::array<qint64, 6>> bytes;
        try {
            // A refusal leaves bytes empty, which must match the host refusing.
            bytes = MacAddress(text).bytes();
        } catch (const MacAddressError &) {
        }
        ASSERT_EQ(bytes.has_value(), std::holds_alternative<host::MacAddress::Octets>(octets)) << text.toStdString();
        if (!bytes)
            continue;
        ++accepted;
        const auto &hostOctets = std::get<host::MacAddress::Octets>(octets);
        // The six numbers must equal the host's octets one for one.
        EXPECT_TRUE(std::equal(bytes->cbegin(), bytes->cend(), hostOctets.cbegin())) << text.toStdString();
    }
    EXPECT_GT(accepted, 20) << "the table holds accepted texts as well";
}

TEST(MacAddress, KeepsTheTextAsTyped)
{
    const MacAddress address(QStringLiteral("aa-Bb-cc-dd-ee-ff"));
    EXPECT_EQ(address.id, QStringLiteral("aa-Bb-cc-dd-ee-ff"));
    // Building from an invalid text does not throw; only bytes() checks the text, and id keeps it
    // as typed.
    EXPECT_EQ(MacAddress(QStringLiteral("not a mac")).id, QStringLiteral("not a mac"));
}

} // namespace
