/*
 * Tests host::IpLookupService::ipLookup on several kinds of input. Numeric addresses come back as
 * canonical text, and localhost resolves to a loopback address. Empty or NUL-containing text and
 * unknown names give no value. A name with only an IPv6 address is checked in a child process
 * whose /etc/hosts is bind-mounted from a temporary file, and the child's test is selected by
 * name.
 */
#include "host/shared/IpLookupService.h"

#include "support/Environment.h"
#include "support/IsolatedChild.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

using host::IpLookupService;

namespace {
constexpr char ipv6OnlyName[] = "v6only.pelzu.invalid";
} // namespace

TEST(IpLookupService, NumericAddressesComeBackAsTheirText)
{
    // IPv6 text is normalised: all-zero groups collapse to ::1 and hex digits become lower case.
    const std::pair<const char *, const char *> cases[] = {
        {"127.0.0.1", "127.0.0.1"}, {"127.1.2.3", "127.1.2.3"},     {"::1", "::1"},
        {"0:0:0:0:0:0:0:1", "::1"}, {"2001:DB8::5", "2001:db8::5"},
    };
    for (const auto &[input, expected] : cases) {
        const auto text = IpLookupService::ipLookup(QString::fromLatin1(input));
        ASSERT_TRUE(text.has_value()) << input;
        EXPECT_EQ(text->toStdString(), expected) << input;
    }
}

TEST(IpLookupService, LocalhostResolvesToALoopbackAddress)
{
    const auto text = IpLookupService::ipLookup(QStringLiteral("localhost"));
    ASSERT_TRUE(text.has_value());
    // Either family is accepted, since localhost may resolve to its IPv4 or its IPv6 address
    // first.
    EXPECT_TRUE(*text == QStringLiteral("127.0.0.1") || *text == QStringLiteral("::1")) << text->toStdString();
}

TEST(IpLookupService, UnusableTextGivesNone)
{
    EXPECT_FALSE(IpLookupService::ipLookup(QString()).has_value());
    // Only "127.0.0.1" would be looked up if the NUL were passed on.
    EXPECT_FALSE(IpLookupService::ipLookup(QStringLiteral("127.0.0.1") + QChar(0) + QStringLiteral("x")).has_value());
}

TEST(IpLookupService, UnknownNameGivesNone)
{
    // The resolver may ask its name server; only where no real network exists.
    PELZU_REQUIRE_OR_SKIP(testsupport::inPrivateNetworkNamespace(), "needs a private network namespace");
    EXPECT_FALSE(IpLookupService::ipLookup(QStringLiteral("nothing.pelzu.invalid")).has_value());
}

// Runs only in the child process started below, whose /etc/hosts knows a name
// with only an IPv6 address.
TEST(IpLookupServiceHostsChild, NameWithOnlyAnIpv6Address)
{
    const auto text = IpLookupService::ipLookup(QString::fromLatin1(ipv6OnlyName));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->toStdString(), "2001:db8::5");
}

TEST(IpLookupService, NameWithOnlyAnIpv6AddressGivesItsIpv6Text)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    QTemporaryFile hosts;
    ASSERT_TRUE(hosts.open());
    // Keeps localhost resolvable in the child and ends each entry with a newline.
    hosts.write(QByteArrayLiteral("127.0.0.1 localhost\n2001:db8::5 ") + ipv6OnlyName + '\n');
    // Flushed so the entries are in the file before the child mounts it over /etc/hosts.
    hosts.flush();

    testsupport::IsolatedChildOptions options;
    options.bindMounts = {{hosts.fileName(), QStringLiteral("/etc/hosts")}};
    // The filter runs only the child suite's test inside the child.
    const auto run = testsupport::runInIsolatedChild(QStringLiteral("IpLookupServiceHostsChild.*"), options);
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
}
