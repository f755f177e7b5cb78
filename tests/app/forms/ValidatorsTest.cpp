/*
 * Tests each field validator, and the integer parser, on its own outside any form. Every validator
 * is built from a localization and returns nullopt for text it accepts, or that localization's
 * single message for text it refuses. expectCases runs a table of texts through one validator and
 * checks both outcomes. The tables pin down edge cases of each rule: where a pattern looks only at
 * how the text starts, where the whole text must match, numeric bounds and overflow, and which
 * digits count as decimal.
 */
#include "lang/app-localizations.h"
#include "validators/ip-address-validator.h"
#include "validators/mac-address-validator.h"
#include "validators/name-validator.h"
#include "validators/ping-address-validator.h"
#include "validators/port-validator.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace {

using namespace app;

const AppLocalizations &english()
{
    return lookupAppLocalizations(QLocale(QLocale::English));
}

// One table row: a text, and whether the validator must accept it.
struct Case
{
    QString text;
    bool valid;
};

// Checks every case, and that a refusal carries exactly `message`.
void expectCases(const Validator &validator, const QString &message, const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        // nullopt means the text was accepted; any string is the refusal, compared whole against
        // the expected message.
        const std::optional<QString> result = validator.validate(c.text);
        if (c.valid)
            EXPECT_EQ(result, std::nullopt) << "should accept \"" << c.text.toStdString() << '"';
        else
            EXPECT_EQ(result, message) << "should refuse \"" << c.text.toStdString() << '"';
    }
}

TEST(Validators, Name)
{
    // Only the empty string is refused. Spaces and tabs alone count as a name.
    expectCases(NameValidator(english()), QStringLiteral("Please enter a valid device name"),
                {
                    {"", false},
                    {" ", true}, // white space is content
                    {"Office PC", true},
                    {"\t", true},
                });
}

TEST(Validators, IpAddress)
{
    // A literal IPv4 address must match exactly, with no trailing space or extra part. Host names
    // are judged only by how they start, so some single words pass and others fail, as these rows
    // fix.
    expectCases(IpAddressValidator(english()), QStringLiteral("Please enter a valid IP address"),
                {
                    {"192.168.0.255", true},
                    {"10.0.0.1", true},
                    {"0.0.0.0", true},
                    {"255.255.255.255", true},
                    {"192.168.0.256", false},
                    {"1.2.3", false},
                    {"1.2.3.4.5", false},
                    {"10.0.0.1a", false},
                    {"192.168.0.1 ", false},
                    {"", false},
                    // Host names: the pattern only looks at how the text starts.
                    {"pc.lan", true},
                    {"nas.local", true},
                    {"server", true},
                    {"my-pc", true},
                    {"pc.lan/anything after", true},
                    {"nas", false},
                    {"abcd", false},
                    {"://pc.lan", false},
                    // IPv6 arrives only with a stored device, never typed.
                    {"::1", true},
                    {"fe80::1", true},
                    {"fe80:::1", false},
                });
}

TEST(Validators, PingAddress)
{
    // Unlike the IP field, only literal addresses pass here: a complete IPv4 address or an IPv6
    // address, with no host names and no trailing space.
    expectCases(PingAddressValidator(english()), QStringLiteral("Please enter a valid ping address"),
                {
                    {"192.168.0.15", true},
                    {"::1", true},
                    {"2001:db8::8a2e:370:7334", true},
                    {"pc.lan", false}, // a fine wake address, but pings need a literal
                    {"server", false},
                    {"192.168.0.256", false},
                    {"192.168.0.15 ", false},
                    {"192.168.0", false},
                    {"", false},
                });
}

TEST(Validators, MacAddress)
{
    // Six hex pairs joined by colons or hyphens, which may be mixed. Any text beyond the sixth
    // pair fails, including a run of 100000 extra characters, as does a missing pair or a non-hex
    // digit.
    expectCases(MacAddressValidator(english()), QStringLiteral("Please enter a valid mac address"),
                {
                    {"aa-bb-cc-dd-ee-ff", true},
                    {"AA:BB:CC:DD:EE:FF", true},
                    {"AA:BB-CC:DD-EE:FF", true},
                    // The whole text is the address: the host could not wake these.
                    {"AA:BB:CC:DD:EE:FF0", false},
                    {"0A:0B:0C:0D:0E:0F1", false},
                    {"AA:BB:CC:DD:EE:FF ", false},
                    {"AABBCCDDEEFF", false},
                    {"AA:BB:CC:DD:EE:F", false},
                    {"AA:BB:CC:DD:EE", false},
                    {"AA:BB:CC:DD:EE:FF:00", false},
                    {"AA:BB:CC:DD:EE:FFX", false},
                    {"GG:BB:CC:DD:EE:FF", false},
                    {"", false},
                    {"AA:BB:CC:DD:EE:FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", false},
                    {"AA:BB:CC:DD:EE:" + QString(100000, u'F'), false},
                });
}

TEST(Validators, Port)
{
    // Accepts values from 0 to 65535 read as decimal, so leading zeros do not switch the base. The
    // later rows show that the parser also takes whitespace, signs and a hex prefix.
    expectCases(PortValidator(english()), QStringLiteral("Please enter a valid port"),
                {
                    {"0", true},
                    {"9", true},
                    {"65535", true},
                    {"00009", true}, // nine, not an octal misreading
                    {"08", true},
                    {"65536", false},
                    {"", false},
                    {"-1", false},
                    {"9a", false},
                    {"9 9", false},
                    {"99999999999999999999999999", false}, // too big for any integer, not wrapped round
                    // The general integer reading the field's digit filter never lets through.
                    {" 9 ", true},
                    {"+9", true},
                    {"-0", true},
                    {"0x1F", true},
                    {"0x", false},
                    {"0x10000", false},
                });
}

TEST(Validators, ParseInteger)
{
    // Each row pairs a text with its parsed value, or with nullopt when it is refused. Leading
    // zeros stay decimal, a 0x or 0X prefix means hex, surrounding whitespace is dropped, and
    // results must fit qint64: 9223372036854775807 parses, while 9223372036854775808 gives
    // nullopt.
    const std::vector<std::pair<QString, std::optional<qint64>>> cases{
        {"00009", 9},
        {"010", 10},
        {"0x1f", 31},
        {"0X1F", 31},
        {"-0x10", -16},
        {"  42\n", 42},
        {"9223372036854775807", Q_INT64_C(9223372036854775807)},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"0x8000000000000000", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"1_000", std::nullopt},
        {"١٢", std::nullopt}, // digits of other scripts are not decimal digits here
    };
    // The text is added to the failure message to name the row that broke.
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(parseInteger(text), expected) << text.toStdString();
}

TEST(Validators, MessagesComeInTheLanguageTheyWereMadeWith)
{
    // Checks that each validator uses the localization it was built with, not only the form as a
    // whole.
    const AppLocalizations &german = lookupAppLocalizations(QLocale(QLocale::German));
    ASSERT_NE(german.invalidPort(), english().invalidPort());
    // Empty text fails all five validators, so each one returns its German message.
    EXPECT_EQ(PortValidator(german).validate(QString()), german.invalidPort());
    EXPECT_EQ(NameValidator(german).validate(QString()), german.invalidDeviceName());
    EXPECT_EQ(IpAddressValidator(german).validate(QString()), german.invalidIpAddress());
    EXPECT_EQ(PingAddressValidator(german).validate(QString()), german.invalidPingAddress());
    EXPECT_EQ(MacAddressValidator(german).validate(QString()), german.invalidMacAddress());
}

} // namespace
