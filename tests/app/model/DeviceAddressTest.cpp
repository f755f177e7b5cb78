/*
 * Tests how a Device turns its wake address into an IP address, together with the domain-name
 * matcher and the system resolver. Devices are built around a FakeHostResolver that records every
 * name it is asked for. Literal addresses come back without a lookup, names the domain pattern
 * accepts are looked up and the first address is taken, and anything else fails with an
 * AddressResolutionError message. matchesDomainRegex is checked against QRegularExpression on
 * domainRegex, both exhaustively over short texts and on random ones, and on very long texts on
 * its own. The system resolver is tried on localhost only inside a private network namespace.
 */
#include "helpers/host-resolver.helper.h"
#include "types/device.h"
#include "types/domain-regex.h"

#include "support/Environment.h"
#include "support/FakeHostResolver.h"
#include "support/WaitForTask.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using app::AddressResolutionError;
using app::Device;
using app::MacAddress;
using testsupport::FakeHostResolver;
using testsupport::waitForTask;

namespace {

// Only the wake address and the resolver vary between devices; the pinger is left null because
// these tests never ping.
Device deviceWithWakeAddress(const QString &wakeAddress, std::shared_ptr<app::HostResolver> resolver)
{
    return Device(QStringLiteral("Desk"), wakeAddress, MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), 9,
                  QHostAddress(QStringLiteral("192.168.1.20")), 1, std::nullopt, app::DeviceNetwork{nullptr, resolver});
}

struct ResolutionCase
{
    const char *wakeAddress;
    const char *resolved; // nullptr: fails with `message`
    const char *message;
    // Whether the resolver must end up having been asked for exactly this text, once.
    bool lookedUp;
};

class WakeAddress : public testing::TestWithParam<ResolutionCase>
{
};

TEST_P(WakeAddress, ResolvesLiteralsAndHostNames)
{
    const ResolutionCase &c = GetParam();
    auto resolver = std::make_shared<FakeHostResolver>();
    // Two addresses are given so the table can show that the first one is taken.
    resolver->add(QStringLiteral("mypc.local"),
                  {QHostAddress(QStringLiteral("192.168.1.44")), QHostAddress(QStringLiteral("192.168.1.45"))});
    resolver->add(QStringLiteral("server"), {QHostAddress(QStringLiteral("10.0.0.8"))});
    // A name that resolves to no addresses fails with the same message as an unknown name.
    resolver->add(QStringLiteral("empty.example"), {});
    // A lookup that fails outright gives a message of its own, distinct from the message for a
    // name with no addresses.
    resolver->failFor(QStringLiteral("broken.example"));

    const QString text = QString::fromUtf8(c.wakeAddress);
    Device device = deviceWithWakeAddress(text, resolver);
    if (c.resolved) {
        EXPECT_EQ(waitForTask(device.ipAddress()), QHostAddress(QString::fromUtf8(c.resolved)));
    } else {
        // ADD_FAILURE rather than FAIL keeps the test running, so the check on the recorded
        // queries below still happens.
        try {
            waitForTask(device.ipAddress());
            ADD_FAILURE() << "resolved " << c.wakeAddress;
        } catch (const AddressResolutionError &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
    }
    // Literal and unparsable addresses must leave the query list empty; every name that was looked
    // up appears in it once.
    EXPECT_EQ(resolver->queries(), c.lookedUp ? QStringList{text} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, WakeAddress,
    testing::Values(ResolutionCase{"192.168.1.255", "192.168.1.255", nullptr, false},
                    ResolutionCase{"10.0.0.7", "10.0.0.7", nullptr, false},
                    ResolutionCase{"fe80::1", "fe80::1", nullptr, false},
                    // First address of the lookup; the unescaped dots let "server" match.
                    ResolutionCase{"mypc.local", "192.168.1.44", nullptr, true},
                    ResolutionCase{"server", "10.0.0.8", nullptr, true},
                    ResolutionCase{"empty.example", nullptr, "Unable to lookup: empty.example", true},
                    ResolutionCase{"unknown.example", nullptr, "Unable to lookup: unknown.example", true},
                    ResolutionCase{"broken.example", nullptr, "lookup failed: broken.example", true},
                    ResolutionCase{"nas", nullptr, "Unable to parse IP address", false},
                    ResolutionCase{"pc-1", nullptr, "Unable to parse IP address", false},
                    ResolutionCase{"host1", nullptr, "Unable to parse IP address", false},
                    ResolutionCase{"192.168.1.256", nullptr, "Unable to parse IP address", false},
                    ResolutionCase{"", nullptr, "Unable to parse IP address", false}));

// There is no caching: each ipAddress call asks the resolver again and returns whatever it answers
// now.
TEST(WakeAddressResolution, EveryCallResolvesAgain)
{
    auto resolver = std::make_shared<FakeHostResolver>();
    resolver->add(QStringLiteral("mypc.local"), {QHostAddress(QStringLiteral("192.168.1.44"))});
    Device device = deviceWithWakeAddress(QStringLiteral("mypc.local"), resolver);
    waitForTask(device.ipAddress());
    // Replacing the fake's answer after the first call shows whether the second call queries
    // again.
    resolver->add(QStringLiteral("mypc.local"), {QHostAddress(QStringLiteral("192.168.1.50"))});
    EXPECT_EQ(waitForTask(device.ipAddress()), QHostAddress(QStringLiteral("192.168.1.50")));
    EXPECT_EQ(resolver->queries().size(), 2);
}

TEST(WakeAddressResolution, AResolutionOutlivesItsDevice)
{
    auto resolver = std::make_shared<FakeHostResolver>();
    auto device = std::make_unique<Device>(
        QStringLiteral("Desk"), QStringLiteral("mypc.local"), MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), 9,
        QHostAddress(QStringLiteral("192.168.1.20")), 1, std::nullopt, app::DeviceNetwork{nullptr, resolver});
    resolver->add(QStringLiteral("mypc.local"), {QHostAddress(QStringLiteral("10.1.2.3"))});
    // The task is started and the device destroyed before the task is awaited; the result must
    // still arrive.
    auto task = device->ipAddress();
    device.reset();
    EXPECT_EQ(waitForTask(std::move(task)), QHostAddress(QStringLiteral("10.1.2.3")));
}

TEST(DomainRegex, MatchesAtTheStartOnly)
{
    // Underscores and hyphens are accepted, and only a prefix has to match, so trailing text is
    // ignored.
    EXPECT_TRUE(app::matchesDomainRegex(QStringLiteral("a_b-c.de")));
    EXPECT_TRUE(app::matchesDomainRegex(QStringLiteral("mypc.local trailing")));
    // The match is anchored at the start, so a leading space or scheme is refused.
    EXPECT_FALSE(app::matchesDomainRegex(QStringLiteral(" mypc.local")));
    EXPECT_FALSE(app::matchesDomainRegex(QStringLiteral("://mypc.local")));
}

// Decides exactly as the pattern would, checked against the regular-expression
// engine on every text of up to six characters over an alphabet with one
// character of each kind the pattern tells apart, and on random longer ones
// (short enough for the engine never to give up on them).
TEST(DomainRegex, DecidesAsThePatternDoes)
{
    // The engine's verdict on this pattern is the reference that matchesDomainRegex must equal.
    const QRegularExpression pattern(app::domainRegex);
    ASSERT_TRUE(pattern.isValid());
    const auto check = [&](const QString &text) {
        const QRegularExpressionMatch match = pattern.match(text);
        // ASSERT inside the lambda only leaves the lambda, which is why the loops check
        // HasFatalFailure to stop.
        ASSERT_EQ(app::matchesDomainRegex(text), match.hasMatch()) << text.toStdString();
    };

    const QStringList kinds{
        QStringLiteral("a"),  QStringLiteral("0"),
        QStringLiteral("-"),  QStringLiteral("."),
        QStringLiteral(":"),  QStringLiteral("/"),
        QStringLiteral("\n"), QString::fromUtf8("\xF0\x9F\x98\x80")}; // outside the BMP: one character, two units
    int matched = 0;
    // level holds every text of the previous length, starting from the empty string; with 8 kinds
    // that makes 8 + 64 + … + 262144 = 299592 texts up to length six.
    QList<QString> level{QString()};
    for (int length = 1; length <= 6; ++length) {
        QList<QString> longer;
        for (const QString &prefix : level) {
            for (const QString &kind : kinds) {
                longer << prefix + kind;
                check(longer.last());
                matched += app::matchesDomainRegex(longer.last()) ? 1 : 0;
                if (HasFatalFailure())
                    return;
            }
        }
        level = std::move(longer);
    }
    // Guards against an alphabet that would only ever test refusals.
    EXPECT_GT(matched, 100) << "the alphabet reaches matching texts too";

    // A wider alphabet with upper case, underscore, several kinds of whitespace, a non-ASCII
    // letter and Unicode line separators.
    const QString wider = QStringLiteral("aZz09-_.:/ \r\n\t\u00E9\u2028\u0085");
    // The fixed seed makes every run test the same texts.
    QRandomGenerator random(23);
    for (int i = 0; i < 20000 && !HasFatalFailure(); ++i) {
        QString text;
        // bounded(1, 17) gives lengths 1 to 16.
        const int length = random.bounded(1, 17);
        for (int j = 0; j < length; ++j)
            text += wider[random.bounded(int(wider.size()))];
        check(text);
    }
    // Malformed UTF-16 is refused, as the engine refuses it.
    check(QString(QChar(0xD800)) + QStringLiteral("ab.com"));
    check(QStringLiteral("ab-c.com") + QChar(0xDC00));
}

// Long texts are decided correctly, where the backtracking engine gives up
// (and so refuses a valid wake address) after a few dozen characters.
TEST(DomainRegex, DecidesLongTextsCorrectly)
{
    struct Case
    {
        QString text;
        bool matches;
    };
    // 59 dashes between a leading letter and the suffix make a text already long enough for the
    // engine to give up on.
    const QString dashes = QString(59, u'-');
    const Case cases[] = {
        {QStringLiteral("a") + dashes + QStringLiteral(".com"), true},
        {QStringLiteral("a") + dashes + QStringLiteral(".c"), false},
        {QStringLiteral("a") + dashes, false},
        {QStringLiteral("a") + QString(100000, u'-') + QStringLiteral(".com"), true},
        {QStringLiteral("a") + QString(100000, u'-') + QStringLiteral("\ncom"), false},
        {QString(100000, u'-') + QStringLiteral(".a0.com"), true},
        {QString(100000, u'-') + QStringLiteral("\n"), false},
        {QString(50000, u'a') + QString(50000, u'.'), true},
        {QStringLiteral("-.").repeated(50000), false},
        {QStringLiteral("-.").repeated(50000) + QStringLiteral("a-.de"), true},
    };
    // Only the first 80 characters are printed, since some texts run to 100000.
    for (const Case &c : cases)
        EXPECT_EQ(app::matchesDomainRegex(c.text), c.matches) << c.text.left(80).toStdString();
}

// The system resolver answers from the hosts file here; this sends nothing.
TEST(SystemHostResolver, LooksUpIpv4AddressesOnly)
{
    // Skipped unless running in a private network namespace.
    PELZU_REQUIRE_OR_SKIP(testsupport::inPrivateNetworkNamespace(),
                          "needs a private network namespace, so no lookup can leave the machine");
    app::SystemHostResolver resolver;
    const QList<QHostAddress> addresses = waitForTask(resolver.lookupIpv4(QStringLiteral("localhost")));
    ASSERT_FALSE(addresses.isEmpty());
    for (const QHostAddress &address : addresses)
        EXPECT_EQ(address.protocol(), QAbstractSocket::IPv4Protocol);
    EXPECT_TRUE(addresses.first().isLoopback());

    // A NUL would cut the name short; such a name is never looked up.
    EXPECT_TRUE(waitForTask(resolver.lookupIpv4(QString::fromUtf8("localhost\0.evil", 15))).isEmpty());
}

} // namespace
