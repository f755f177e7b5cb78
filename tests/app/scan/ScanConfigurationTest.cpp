/*
 * Table-driven checks of four pieces of scan setup: turning Wi-Fi address text into the subnet to
 * scan, parsing a device's JSON self-description, computing a broadcast address, and accepting IP
 * literals. Each test feeds literal inputs straight to the code under test and compares the
 * results with expected values. Looped expectations stream their input so a failure names the row
 * that broke.
 */
#include "helpers/device.helper.h"
#include "helpers/ip-address.helper.h"
#include "types/network-interface-meta-data.h"
#include "types/network-scan-configuration.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using app::NetworkInterfaceMetaData;
using app::NetworkScanConfiguration;

namespace {

// Keeps "absent" (nullptr) apart from the empty string "", which the tables pass as separate
// cases, for example a gateway of "" beside one of nullptr.
std::optional<QString> text(const char *value)
{
    return value ? std::optional(QString::fromLatin1(value)) : std::nullopt;
}

} // namespace

TEST(NetworkScanConfiguration, FromWifi)
{
    // One row per Wi-Fi reading; when a configuration is expected, the mask text doubles as the
    // expected mask, since the configuration must carry it back unchanged.
    const struct
    {
        const char *ip;
        const char *gateway;
        const char *mask;
        const char *network; // nullptr: no configuration
        const char *local;
    } cases[] = {
        {"192.168.1.37", "192.168.1.1", "255.255.255.0", "192.168.1.0", "192.168.1.37"},
        // The gateway is the base when private, whatever the phone's address.
        {"100.64.0.5", "192.168.0.1", "255.255.255.0", "192.168.0.0", nullptr},
        {"10.1.2.3", nullptr, "255.255.0.0", "10.1.0.0", "10.1.2.3"},
        {"10.1.2.3", "8.8.8.8", "255.255.255.0", "10.1.2.0", "10.1.2.3"},
        {"172.31.9.9", "", "255.255.255.128", "172.31.9.0", "172.31.9.9"},
        // Nothing private to start from, or no usable mask.
        {"172.15.0.2", nullptr, "255.255.255.0", nullptr, nullptr},
        {"172.32.0.2", nullptr, "255.255.255.0", nullptr, nullptr},
        {nullptr, nullptr, "255.255.255.0", nullptr, nullptr},
        {"192.168.1.37", "192.168.1.1", nullptr, nullptr, nullptr},
        {"192.168.1.37", "192.168.1.1", "", nullptr, nullptr},
        {"192.168.1.37", "192.168.1.1", "ffff::", nullptr, nullptr},
        {"192.168.1.037", nullptr, "255.255.255.0", nullptr, nullptr},
        {"fe80::1", "fd00::1", "255.255.255.0", nullptr, nullptr},
        // Masks reaching past the private block of the base.
        {"192.168.1.37", "192.168.1.1", "0.0.0.0", nullptr, nullptr},
        {"192.168.1.37", nullptr, "255.254.0.0", nullptr, nullptr},
        {"172.16.5.5", nullptr, "255.224.0.0", nullptr, nullptr},
        {"10.9.9.9", nullptr, "0.255.255.0", nullptr, nullptr},
        // Widest masks that stay inside.
        {"172.20.5.5", nullptr, "255.240.0.0", "172.16.0.0", "172.20.5.5"},
        {"10.9.9.9", nullptr, "255.0.0.0", "10.0.0.0", "10.9.9.9"},
        {"192.168.200.1", nullptr, "255.255.0.0", "192.168.0.0", "192.168.200.1"},
        // Masks without hosts still configure; the scan itself then has nothing to ask.
        {"192.168.1.37", nullptr, "255.255.255.255", "192.168.1.37", "192.168.1.37"},
    };
    for (const auto &c : cases) {
        const auto configuration = NetworkScanConfiguration::fromWifi(text(c.ip), text(c.gateway), text(c.mask));
        // Absent inputs print as "-" so the message separates them from empty strings.
        const std::string why =
            std::string(c.ip ? c.ip : "-") + " " + (c.gateway ? c.gateway : "-") + " " + (c.mask ? c.mask : "-");
        if (!c.network) {
            EXPECT_FALSE(configuration) << why;
            continue;
        }
        // An assert here ends the whole test on failure, which stops the dereferences below from
        // reaching an empty optional.
        ASSERT_TRUE(configuration) << why;
        EXPECT_EQ(configuration->network, QHostAddress(QString::fromLatin1(c.network))) << why;
        EXPECT_EQ(configuration->mask, QHostAddress(QString::fromLatin1(c.mask))) << why;
        EXPECT_EQ(configuration->local,
                  c.local ? std::optional(QHostAddress(QString::fromLatin1(c.local))) : std::nullopt)
            << why;
    }
}

TEST(NetworkInterfaceMetaData, FromJson)
{
    // Invalid JSON text yields an empty object, so it reaches fromJson as an object with no
    // fields; the error pointer is optional.
    const auto parse = [](const char *json, QString *error = nullptr) {
        return NetworkInterfaceMetaData::fromJson(QJsonDocument::fromJson(json).object(), error);
    };
    const auto answer =
        parse(R"({"DeviceName":"Office PC","MacAddress":"AA:BB:CC:DD:EE:FF","IpAddress":"192.168.1.20",)"
              R"("SubnetMask":"255.255.255.0","Version":3})");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->deviceName, QStringLiteral("Office PC"));
    EXPECT_EQ(answer->macAddress.id, QStringLiteral("AA:BB:CC:DD:EE:FF"));
    EXPECT_EQ(answer->ipAddress, QHostAddress(QStringLiteral("192.168.1.20")));
    EXPECT_EQ(answer->subnetMask, QHostAddress(QStringLiteral("255.255.255.0")));

    // Each input breaks one rule: missing SubnetMask, unparseable IP, non-string name, null MAC,
    // or a three-part IPv4. Each must fail and must also fill the error text.
    for (const char *bad : {
             R"({"DeviceName":"PC","MacAddress":"m","IpAddress":"192.168.1.20"})",
             R"({"DeviceName":"PC","MacAddress":"m","IpAddress":"not-an-ip","SubnetMask":"255.255.255.0"})",
             R"({"DeviceName":7,"MacAddress":"m","IpAddress":"192.168.1.20","SubnetMask":"255.255.255.0"})",
             R"({"DeviceName":"PC","MacAddress":null,"IpAddress":"192.168.1.20","SubnetMask":"255.255.255.0"})",
             R"({"DeviceName":"PC","MacAddress":"m","IpAddress":"192.168.1","SubnetMask":"255.255.255.0"})",
         }) {
        QString error;
        EXPECT_FALSE(parse(bad, &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

TEST(DeviceHelper, BroadcastAddress)
{
    EXPECT_EQ(app::DeviceHelper::broadcastAddress(QHostAddress(QStringLiteral("192.168.1.20")),
                                                  QHostAddress(QStringLiteral("255.255.255.0"))),
              QStringLiteral("192.168.1.255"));
    EXPECT_EQ(app::DeviceHelper::broadcastAddress(QHostAddress(QStringLiteral("10.1.2.3")),
                                                  QHostAddress(QStringLiteral("255.255.240.0"))),
              QStringLiteral("10.1.15.255"));
}

TEST(IpAddressHelper, TakesOnlyStrictLiterals)
{
    for (const char *good :
         {"192.168.1.20", "0.0.0.0", "255.255.255.255", "::1", "fe80::1", "2001:db8::8:800:200c:417a"})
        EXPECT_TRUE(app::IpAddressHelper::parse(QString::fromLatin1(good))) << good;
    // Rejected: leading zeros, hex octets, surrounding spaces, host names, a scope suffix and a
    // prefix length, so only exact literals pass.
    for (const char *bad : {"", "192.168.1", "192.168.1.256", "192.168.01.1", "0x7f.0.0.1", " 10.0.0.1", "10.0.0.1 ",
                            "host.local", "fe80::1%eth0", "1.2.3.4/24"})
        EXPECT_FALSE(app::IpAddressHelper::parse(QString::fromLatin1(bad))) << bad;
    // A NUL followed by more text must fail, so parsing must consider the whole string and not
    // stop at the NUL.
    EXPECT_FALSE(app::IpAddressHelper::parse(QStringLiteral("10.0.0.1") + QChar(0) + QStringLiteral("x")));
    // parse accepts "::1" above, but the IPv4-only entry point must refuse it.
    EXPECT_FALSE(app::IpAddressHelper::parseIpv4(QStringLiteral("::1")));
}
