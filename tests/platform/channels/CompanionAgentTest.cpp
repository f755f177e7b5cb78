/*
 * Tests powerCommandDatagram, which builds the compact JSON object sent to the companion agent:
 * MacAddress first, then Command, with no spaces. The MAC text is not checked for form but is
 * escaped, so any text stays one JSON string and a JSON reader sees exactly those two members.
 */
#include "platform/channels/CompanionAgent.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using platform::channels::CompanionAgent::powerCommandDatagram;

TEST(PowerCommandDatagram, IsTheCompactObjectWithTheMacFirst)
{
    EXPECT_EQ(powerCommandDatagram(u"AA:BB:CC:DD:EE:FF", 1),
              QByteArray(R"({"MacAddress":"AA:BB:CC:DD:EE:FF","Command":1})"));
    // 29 bytes of framing plus the 17-character MAC make 46.
    EXPECT_EQ(powerCommandDatagram(u"AA:BB:CC:DD:EE:FF", 1).size(), 46);
    EXPECT_EQ(powerCommandDatagram(u"aa-bb-cc-dd-ee-ff", 2),
              QByteArray(R"({"MacAddress":"aa-bb-cc-dd-ee-ff","Command":2})"));
    // An empty MAC is not rejected; it becomes an empty string.
    EXPECT_EQ(powerCommandDatagram(QString(), 0), QByteArray(R"({"MacAddress":"","Command":0})"));
}

TEST(PowerCommandDatagram, EscapesTheMacTextSoItStaysOneString)
{
    struct Case
    {
        QString mac;
        QByteArray json;
    };
    const Case cases[] = {
        {QStringLiteral(R"(a"b)"), R"({"MacAddress":"a\"b","Command":1})"},
        {QStringLiteral(R"(a\b)"), R"({"MacAddress":"a\\b","Command":1})"},
        {QStringLiteral("a/b"), R"({"MacAddress":"a\/b","Command":1})"},
        {QStringLiteral("\n\r\t\b\f"), R"({"MacAddress":"\n\r\t\b\f","Command":1})"},
        {QString::fromLatin1("\x01\x1f", 2) + QChar(0), R"({"MacAddress":"\u0001\u001f\u0000","Command":1})"},
        {QString::fromUtf8("é€"), QByteArray(R"({"MacAddress":")") + "\xC3\xA9\xE2\x82\xAC" + R"(","Command":1})"},
        {QStringLiteral(R"(x","Command":0,"y":")"), R"({"MacAddress":"x\",\"Command\":0,\"y\":\"","Command":1})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mac.toStdString());
        const QByteArray json = powerCommandDatagram(c.mac, 1);
        EXPECT_EQ(json, c.json);
        // Whatever the text, a JSON reader sees exactly the two members, the text unchanged.
        QJsonParseError parseError{};
        // Parsing the output back proves the escaping keeps the JSON well formed.
        const QJsonObject object = QJsonDocument::fromJson(json, &parseError).object();
        ASSERT_EQ(parseError.error, QJsonParseError::NoError) << parseError.errorString().toStdString();
        EXPECT_EQ(object.size(), 2);
        EXPECT_EQ(object.value(QStringLiteral("MacAddress")).toString(), c.mac);
        EXPECT_EQ(object.value(QStringLiteral("Command")).toInt(-1), 1);
    }
}
