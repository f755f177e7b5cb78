/*
 * Checks the JSON power-command datagram in three ways. The host encoder must give exact bytes for
 * a MAC text and command number. The app's payload builder must produce the same bytes for a range
 * of MAC texts and commands. A UDP send to a loopback capture must deliver those bytes unchanged
 * as one datagram.
 */
#include "host/shared/JsonHelper.h"
#include "host/shared/PowerCommandData.h"
#include "host/shared/UdpSocket.h"

#include "services/device.service.h"
#include "support/UdpCapture.h"

#include <gtest/gtest.h>

using host::JsonHelper;
using host::PowerCommandData;

TEST(PowerCommand, EncodesTwoMembersWithoutWhiteSpace)
{
    EXPECT_EQ(JsonHelper::encode({QStringLiteral("AA-BB-CC-DD-EE-FF"), 3}),
              QByteArray(R"({"MacAddress":"AA-BB-CC-DD-EE-FF","Command":3})"));
    // An empty MAC still yields the member with an empty string rather than dropping the key.
    EXPECT_EQ(JsonHelper::encode({QString(), 0}), QByteArray(R"({"MacAddress":"","Command":0})"));
}

// App writes the datagram too: for the same MAC text both ends must send the same bytes,
// the solidus escaped as the host's encoder has always written it.
TEST(PowerCommand, AppAndHostWriteTheSameBytes)
{
    // Separators, case, a solidus, a quote and backslash, control characters and non-ASCII text
    // each need escaping or encoding, and both encoders must agree on all of them.
    const QString macs[] = {QStringLiteral("AA:BB:CC:DD:EE:FF"),
                            QStringLiteral("aa-bb-cc-dd-ee-ff"),
                            QStringLiteral("a/b"),
                            QStringLiteral(R"(a"b\c)"),
                            QStringLiteral("\x01\t"),
                            QString::fromUtf8("é€")};
    for (const QString &mac : macs) {
        SCOPED_TRACE(mac.toStdString());
        for (app::DeviceCommand command : {app::DeviceCommand::SHUTDOWN, app::DeviceCommand::REBOOT,
                                           app::DeviceCommand::SLEEP, app::DeviceCommand::LOCK})
            EXPECT_EQ(app::DeviceService::deviceCommandPayload(app::MacAddress(mac), command),
                      JsonHelper::encode({mac, int(command)}));
    }
    // Pins the literal bytes for LOCK, whose number appears as 3, with the solidus written as the
    // escape \/.
    EXPECT_EQ(
        app::DeviceService::deviceCommandPayload(app::MacAddress(QStringLiteral("a/b")), app::DeviceCommand::LOCK),
        QByteArray(R"({"MacAddress":"a\/b","Command":3})"));
}

TEST(PowerCommand, DatagramArrivesAsTheEncodedBytes)
{
    testsupport::UdpCapture agent;
    ASSERT_TRUE(agent.bind(QHostAddress(QStringLiteral("127.0.0.1"))));
    const QByteArray json = JsonHelper::encode({QStringLiteral("AA-BB-CC-DD-EE-FF"), 2});

    const auto error = host::UdpSocket::send(QStringLiteral("127.0.0.1"), agent.port(), json);

    // The reason is only read when the assertion fails, that is, when the optional holds an error.
    ASSERT_FALSE(error) << error->reason.toStdString();
    const auto &datagrams = agent.collect();
    ASSERT_EQ(datagrams.size(), 1);
    EXPECT_EQ(datagrams[0].data, QByteArray(R"({"MacAddress":"AA-BB-CC-DD-EE-FF","Command":2})"));
}
