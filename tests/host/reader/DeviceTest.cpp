#include "host/shared/Device.h"

#include "support/Environment.h"
#include "support/IsolatedChild.h"

#include <QTemporaryFile>
#include <gtest/gtest.h>

using host::Device;

namespace {

Device withWakeAddress(const QString &text)
{
    Device device;
    device._ipAddress = text;
    return device;
}

TEST(DeviceHostNameTest, OnlyWholeDottedNamesWithALetterTopLevelPartMatch)
{
    const struct
    {
        const char *text;
        bool matches;
    } cases[] = {
        {"nas.example.com", true},
        {"mypc.local", true},
        {"pc-1.lan", true},
        {"my_pc.home", true},
        {"NAS.Example.COM", true},
        {"10.0.0.1.example.com", true}, // digits are allowed in every label but the last
        {"ab.abcdefghijk", true},       // eleven letters
        {"192.168.1.255", false},
        {"10.0.0.1", false},
        {"::1", false},
        {"fe80::1%eth0", false},
        {"nas", false}, // single labels are used as they are
        {"server", false},
        {"a.io", false},            // the label before the top-level part needs two characters
        {"ab.abcdefghijkl", false}, // twelve letters
        {"nas.example.c0m", false},
        {"nas.example.com.", false},
        {"nas.example.com ", false}, // the whole text must match
        {" nas.example.com", false},
        {"nasXexampleXcom", false}, // dots are real dots
        {"nas..com", false},
        {"://nas.example.com", false},
        {"müller.de", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Device::isHostName(QString::fromUtf8(c.text)), c.matches) << c.text;
}

TEST(DeviceHostNameTest, TextThatIsNoHostNameIsUsedUnchanged)
{
    for (const char *text : {"192.168.1.255", "nas", "fe80::1", ""})
        EXPECT_EQ(withWakeAddress(QString::fromUtf8(text)).ipAddress(), std::optional<QString>(text)) << text;
}

// Runs only in the child started below, whose /etc/hosts knows nas.example.com
// and whose name server is nowhere.
TEST(DeviceLookupChild, HostNamesAreLookedUp)
{
    EXPECT_EQ(withWakeAddress("nas.example.com").ipAddress(), std::optional<QString>("10.213.0.5"));
    EXPECT_EQ(withWakeAddress("missing.example.com").ipAddress(), std::nullopt);
}

TEST(DeviceHostNameTest, HostNamesAreLookedUp)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    QTemporaryFile hosts;
    QTemporaryFile resolvConf;
    ASSERT_TRUE(hosts.open() && resolvConf.open());
    hosts.write("127.0.0.1 localhost\n10.213.0.5 nas.example.com\n");
    hosts.flush();
    resolvConf.write("nameserver 127.0.0.1\noptions attempts:1 timeout:1\n");
    resolvConf.flush();

    testsupport::IsolatedChildOptions options;
    options.bindMounts = {{hosts.fileName(), QStringLiteral("/etc/hosts")},
                          {resolvConf.fileName(), QStringLiteral("/etc/resolv.conf")}};
    const auto run = testsupport::runInIsolatedChild(QStringLiteral("DeviceLookupChild.*"), options);
    EXPECT_TRUE(run.passed()) << run.output.toStdString();
}

} // namespace
