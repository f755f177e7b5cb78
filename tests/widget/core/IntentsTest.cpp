/*
 * Tests the widget intents that send UDP: a power command sends a small JSON datagram with the
 * stored MAC text and a numeric command code to a fixed agent port, and wake sends a Wake-on-LAN
 * magic packet to the device's stored port. Other tests show that a bad MAC, an out-of-range port,
 * a missing or unknown id, or an unresolvable host name send nothing. The fixture's WidgetStore
 * supplies the devices the intents look up. DeviceEntity queries over that store and the unchecked
 * MacAddressEntity values are also covered.
 */
#include "host/shared/UdpSocket.h"
#include "widget/DeviceEntity.h"
#include "widget/MacAddressEntity.h"
#include "widget/PowerCommandIntent.h"
#include "widget/WakeOnLanIntent.h"

#include "WidgetStore.h"
#include "support/Environment.h"
#include "support/EventLoop.h"
#include "support/TestNetwork.h"
#include "support/UdpCapture.h"

#include <QHostAddress>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using namespace widget;
using testsupport::UdpCapture;

namespace {

// A loopback address used both as the stored device host and as the address the captures bind to.
const QHostAddress agentAddress(QStringLiteral("127.77.0.5"));
// Power commands arrive on this port whatever port is stored for the device (9 and 70000 below).
constexpr quint16 agentPort = 20388;

// Six 0xFF bytes followed by sixteen copies of the 6-byte MAC: 6 + 96 = 102 bytes, the size
// checked below.
QByteArray magicPacket(const QByteArray &mac)
{
    QByteArray packet(6, char(0xFF));
    for (int i = 0; i < 16; ++i)
        packet += mac;
    return packet;
}

class Intents : public ::testing::Test
{
protected:
    widgettest::WidgetStore store;
};

struct PowerCase
{
    const char *name;
    std::function<std::unique_ptr<PowerCommandIntent>(qint64)> make;
    // The Command value expected in this intent's JSON.
    int code;
};

TEST_F(Intents, EachPowerCommandSendsItsCodeWithTheStoredMacTextToTheAgentPort)
{
    const QList<PowerCase> cases = {
        {"shutdown", [](qint64 id) { return std::make_unique<ShutdownIntent>(id); }, 0},
        {"reboot", [](qint64 id) { return std::make_unique<RebootIntent>(id); }, 1},
        {"sleep", [](qint64 id) { return std::make_unique<SleepIntent>(id); }, 2},
        {"lock", [](qint64 id) { return std::make_unique<LockIntent>(id); }, 3},
    };
    // A MAC text that is no MAC is still sent for a power command, unchanged.
    store.addDevice(1, "Desk", agentAddress.toString(), "AA:BB:CC:DD:EE:FF", 9, "127.0.0.1");
    // The quotes in this MAC text come out escaped in the JSON, and the stored port 70000 does not
    // stop a power command.
    store.addDevice(2, "Odd", agentAddress.toString(), "not a \"mac\"", 70000, "127.0.0.1");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per case, so datagrams from an earlier case are not counted; device 1's
        // datagram is expected before device 2's.
        UdpCapture agent;
        ASSERT_TRUE(agent.bind(agentAddress, agentPort));
        c.make(1)->perform();
        c.make(2)->perform();
        const auto &datagrams = agent.collect();
        ASSERT_EQ(datagrams.size(), 2);
        EXPECT_EQ(datagrams[0].data,
                  QByteArray(R"({"MacAddress":"AA:BB:CC:DD:EE:FF","Command":)") + QByteArray::number(c.code) + '}');
        EXPECT_EQ(datagrams[1].data,
                  QByteArray(R"({"MacAddress":"not a \"mac\"","Command":)") + QByteArray::number(c.code) + '}');
    }
}

TEST_F(Intents, WakeSendsTheMagicPacketToTheDevicePort)
{
    UdpCapture device;
    ASSERT_TRUE(device.bind(agentAddress));
    // A lowercase MAC with dashes is accepted and sent as the bytes it spells.
    store.addDevice(4, "NAS", agentAddress.toString(), "aa-bb-cc-dd-ee-0f", device.port(), "127.0.0.1");
    WakeOnLanIntent(qint64(4)).perform();
    const auto &datagrams = device.collect();
    ASSERT_EQ(datagrams.size(), 1);
    EXPECT_EQ(datagrams[0].data.size(), 102);
    EXPECT_EQ(datagrams[0].data, magicPacket(QByteArray::fromHex("aabbccddee0f")));
}

TEST_F(Intents, WakeSendsNothingForAnInvalidMacOrAPortOutsideTheUdpRange)
{
    UdpCapture device;
    ASSERT_TRUE(device.bind(agentAddress));
    // Commas as separators and a trailing space both make the MAC invalid.
    store.addDevice(1, "Comma", agentAddress.toString(), "AA,BB,CC,DD,EE,FF", device.port(), "127.0.0.1");
    store.addDevice(2, "Blank", agentAddress.toString(), "AA:BB:CC:DD:EE:FF ", device.port(), "127.0.0.1");
    // 70000 must not wrap around to 4464, nor -1 to 65535.
    store.addDevice(3, "Big", agentAddress.toString(), "AA:BB:CC:DD:EE:FF", device.port() + 65536, "127.0.0.1");
    store.addDevice(4, "Negative", agentAddress.toString(), "AA:BB:CC:DD:EE:FF", device.port() - 65536, "127.0.0.1");
    UdpCapture wrapped;
    ASSERT_TRUE(wrapped.bind(agentAddress, 65535));
    for (qint64 id : {1, 2, 3, 4})
        WakeOnLanIntent(id).perform();
    EXPECT_TRUE(device.collect(300).isEmpty());
    EXPECT_TRUE(wrapped.collect(100).isEmpty());
}

TEST_F(Intents, NoIdOrAnUnknownIdSendsNothingAndEndsNormally)
{
    UdpCapture agent;
    ASSERT_TRUE(agent.bind(agentAddress, agentPort));
    store.addDevice(1, "Desk", agentAddress.toString(), "AA:BB:CC:DD:EE:FF", agentPort, "127.0.0.1");
    const std::optional<qint64> none;
    // Both a missing id and an id not in the store go through all five intents, and perform
    // returns normally.
    for (const std::optional<qint64> &id : {none, std::optional<qint64>(99)}) {
        WakeOnLanIntent(id).perform();
        ShutdownIntent(id).perform();
        RebootIntent(id).perform();
        SleepIntent(id).perform();
        LockIntent(id).perform();
    }
    EXPECT_TRUE(agent.collect(300).isEmpty());
    EXPECT_FALSE(WakeOnLanIntent().deviceId().value);
    // A default-constructed intent has no device id; the parameter's title is "Device Id".
    EXPECT_EQ(WakeOnLanIntent().deviceId().title, "Device Id");
}

TEST_F(Intents, AnUnresolvableHostNameSendsNothingForAllFive)
{
    // A wrong send would go to the limited broadcast: only inside a test network
    // that loops broadcasts back here. No default route, so the name server is
    // unreachable and the lookup fails at once.
    PELZU_REQUIRE_ISOLATED_NETWORK();
    QString error;
    const auto network = testsupport::TestNetwork::create(171, false, &error);
    ASSERT_TRUE(network) << error.toStdString();
    // Routes the limited broadcast through the test interface, so a broadcast send would loop back
    // to the capture.
    ASSERT_TRUE(
        testsupport::TestNetwork::ip({"route", "add", "255.255.255.255/32", "dev", network->interfaceName()}, &error))
        << error.toStdString();
    UdpCapture anywhere;
    // Bound on every IPv4 address, so a datagram on the agent port arrives wherever it was sent.
    ASSERT_TRUE(anywhere.bind(QHostAddress::AnyIPv4, agentPort));
    store.addDevice(1, "Gone", "nothing.pelzu.invalid", "AA:BB:CC:DD:EE:FF", agentPort, "127.0.0.1");
    WakeOnLanIntent(qint64(1)).perform();
    ShutdownIntent(qint64(1)).perform();
    RebootIntent(qint64(1)).perform();
    SleepIntent(qint64(1)).perform();
    LockIntent(qint64(1)).perform();
    EXPECT_TRUE(anywhere.collect(500).isEmpty());
    // The capture does see what a send of the unresolved text would have sent.
    ASSERT_FALSE(host::UdpSocket::send(QStringLiteral("nothing.pelzu.invalid"), agentPort, "control"));
    EXPECT_EQ(anywhere.collect(2000).size(), 1);
}

TEST_F(Intents, TitlesAreTheIntentsOwn)
{
    EXPECT_EQ(WakeOnLanIntent().title(), "Wake On Lan Intent");
    EXPECT_EQ(ShutdownIntent().title(), "Shutdown Intent");
    EXPECT_EQ(RebootIntent().title(), "Reboot Intent");
    EXPECT_EQ(SleepIntent().title(), "Sleep Intent");
    EXPECT_EQ(LockIntent().title(), "Lock Intent");
}

TEST_F(Intents, EntitiesForIdentifiersKeepTheirOrderAndSkipMissingOnes)
{
    store.addDevice(2, "Two", "10.0.0.2", "AA:BB:CC:DD:EE:02", 9, "10.0.0.2");
    store.addDevice(5, "Five", "10.0.0.5", "AA:BB:CC:DD:EE:05", 9, "10.0.0.5");
    // A row whose id does not fit 32 bits is no entity: ids are bound as 32-bit integers.
    store.addDevice(qint64(1) << 32, "Huge", "10.0.0.6", "AA:BB:CC:DD:EE:06", 9, "10.0.0.6");
    const DeviceEntity::Query query;
    // Results follow the requested order, and the unknown id 99 is skipped.
    EXPECT_EQ(query.entities({5, 99, 2}), (QList<DeviceEntity>{{5, "Five"}, {2, "Two"}}));
    // The row with id 2^32 is stored but cannot be found by id, and the most negative id finds
    // nothing.
    EXPECT_EQ(query.entities({qint64(1) << 32, std::numeric_limits<qint64>::min()}), QList<DeviceEntity>());
    // Suggestions include the 2^32 row, which lookup by id cannot return.
    EXPECT_EQ(query.suggestedEntities(), (QList<DeviceEntity>{{2, "Two"}, {5, "Five"}, {qint64(1) << 32, "Huge"}}));
    EXPECT_EQ(query.defaultOptions(), query.suggestedEntities());

    // Options give each device's id as a decimal string identifier, with its name as the title.
    const auto options = DeviceEntity::Query::options();
    ASSERT_EQ(options.size(), 3);
    EXPECT_EQ(options[1].identifier, "5");
    EXPECT_EQ(options[1].title, "Five");
}

TEST_F(Intents, AnEmptyStoreSuggestsNoEntity)
{
    // An empty store gives no suggestions, and a lookup finds nothing.
    EXPECT_TRUE(DeviceEntity::Query().suggestedEntities().isEmpty());
    EXPECT_TRUE(DeviceEntity::Query().entities({1}).isEmpty());
}

TEST(DeviceEntityValue, ShowsItsNameAndRoundTripsThroughAReference)
{
    const DeviceEntity entity{42, "Office"};
    EXPECT_EQ(DeviceEntity::typeDisplayRepresentation().name, "Device");
    EXPECT_EQ(entity.displayRepresentation().title, "Office");
    EXPECT_FALSE(entity.displayRepresentation().subtitle);
    // A reference round-trips to an equal entity; an identifier that is not an integer gives none.
    EXPECT_EQ(DeviceEntity::fromReference(entity.reference()), entity);
    EXPECT_FALSE(DeviceEntity::fromReference({"4x2", "Office"}));
}

TEST(MacAddressEntityValue, QueryMakesOneUncheckedValuePerIdentifier)
{
    EXPECT_EQ(MacAddressEntity::typeDisplayRepresentation().name, "MacAddress");
    // No validation: invalid and duplicate identifiers each give one entity, in the order given.
    const auto macs = MacAddressQuery().entities({"AA:BB:CC:DD:EE:FF", "nonsense", "AA:BB:CC:DD:EE:FF"});
    ASSERT_EQ(macs.size(), 3);
    EXPECT_EQ(macs[1].id, "nonsense");
    EXPECT_EQ(MacAddressEntity::displayRepresentation(macs[0]).title, "AA:BB:CC:DD:EE:FF");
    // MAC values are only made from given identifiers; nothing is suggested.
    EXPECT_TRUE(MacAddressQuery().suggestedEntities().isEmpty());
}

} // namespace
