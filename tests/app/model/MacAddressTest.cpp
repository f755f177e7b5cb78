#include "types/mac-address.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

using app::MacAddress;
using app::MacAddressError;

namespace {

struct MacCase
{
    const char *text;
    std::optional<std::array<qint64, 6>> bytes; // none: fails with `message`
    QString message;
};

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
        EXPECT_EQ(QString::fromStdString(error.what()), c.message);
    }
}

// The App's rules differ from the host's: the pattern only has to match at the
// start, and parts split at ":" or "-" only.
INSTANTIATE_TEST_SUITE_P(
    Table, MacAddressBytes,
    testing::Values(MacCase{"AA:BB:CC:DD:EE:FF", aabbcc, {}}, MacCase{"aa-bb-cc-dd-ee-ff", aabbcc, {}},
                    MacCase{"AA:BB-CC:DD-EE:FF", aabbcc, {}},
                    MacCase{"00:11:22:33:44:55", std::array<qint64, 6>{0, 17, 34, 51, 68, 85}, {}},
                    // Trailing characters pass the pattern; the last part then decides.
                    MacCase{"AA:BB:CC:DD:EE:FFF", std::array<qint64, 6>{170, 187, 204, 221, 238, 4095}, {}},
                    MacCase{"AA:BB:CC:DD:EE:FF ", aabbcc, {}},
                    MacCase{"AA:BB:CC:DD:EE:FFX", std::nullopt, MacAddressError::invalidHexDigit},
                    MacCase{"AA:BB:CC:DD:EE:FF,00", std::nullopt, MacAddressError::invalidHexDigit},
                    MacCase{"AA:BB:CC:DD:EE:FF+1", std::nullopt, MacAddressError::invalidHexDigit},
                    MacCase{"AA:BB:CC:DD:EE:FF:00", std::nullopt, MacAddressError::invalidAddress},
                    MacCase{"AA:BB:CC:DD:EE:FF-", std::nullopt, MacAddressError::invalidAddress},
                    MacCase{"AABBCCDDEEFF", std::nullopt, MacAddressError::invalidAddress},
                    MacCase{"AA:BB:CC:DD:EE:FG", std::nullopt, MacAddressError::invalidAddress},
                    MacCase{"AA,BB,CC,DD,EE,FF", std::nullopt, MacAddressError::invalidAddress},
                    MacCase{" AA:BB:CC:DD:EE:FF", std::nullopt, MacAddressError::invalidAddress},
                    MacCase{"", std::nullopt, MacAddressError::invalidAddress}));

TEST(MacAddress, KeepsTheTextAsTyped)
{
    const MacAddress address(QStringLiteral("aa-Bb-cc-dd-ee-ff"));
    EXPECT_EQ(address.id, QStringLiteral("aa-Bb-cc-dd-ee-ff"));
    EXPECT_EQ(MacAddress(QStringLiteral("not a mac")).id, QStringLiteral("not a mac"));
}

} // namespace
