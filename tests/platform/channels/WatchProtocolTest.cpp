/*
 * Tests the watch message types, each encoded to an EncodableMap and parsed back, with overTheWire
 * sending a map through StandardMessageCodec bytes as the other process would receive it. Actions
 * map to exact texts, and the four power actions map to companion agent command codes. Parsing
 * drops or empties single fields of the wrong type, such as a text deviceId or an entry without an
 * integer id, but rejects the whole message when its required field is absent or of the wrong
 * shape. Statuses are keyed by decimal device id text, read back as strict signed 64-bit numbers.
 */
#include "platform/channels/WatchProtocol.h"

#include "platform/engine/StandardMessageCodec.h"

#include <gtest/gtest.h>

#include <limits>

using namespace platform::channels;
using platform::engine::EncodableList;
using platform::engine::EncodableMap;
using platform::engine::EncodableValue;
using platform::engine::StandardMessageCodec;

namespace {

// What the other process reads: the map through the codec's bytes.
EncodableMap overTheWire(const EncodableMap &map)
{
    // A result that is not a map fails the test and gives an empty map, so the caller's comparison
    // also fails instead of reading a bad value.
    const std::optional<EncodableValue> decoded = StandardMessageCodec::decode(StandardMessageCodec::encode(map));
    EXPECT_TRUE(decoded && decoded->isMap());
    return decoded ? decoded->toMap() : EncodableMap{};
}

} // namespace

TEST(WatchProtocol, ActionsAreTheirExactTexts)
{
    const std::pair<WatchAction, const char *> actions[] = {
        {WatchAction::devices, "devices"}, {WatchAction::statuses, "statuses"}, {WatchAction::status, "status"},
        {WatchAction::wake, "wake"},       {WatchAction::shutdown, "shutdown"}, {WatchAction::reboot, "reboot"},
        {WatchAction::sleep, "sleep"},     {WatchAction::lock, "lock"},
    };
    for (const auto &[action, text] : actions) {
        EXPECT_EQ(watchActionText(action), QLatin1StringView(text));
        EXPECT_EQ(watchActionFromText(QString::fromLatin1(text)), action);
    }
    // Matching is exact: other case, a suffix, a trailing space or empty text all give no action.
    for (const char *text : {"Shutdown", "WAKE", "wake-up", "wake ", ""})
        EXPECT_EQ(watchActionFromText(QString::fromLatin1(text)), std::nullopt) << text;
}

TEST(WatchProtocol, PowerActionsCarryTheAgentsCommandCodes)
{
    EXPECT_EQ(watchActionCommand(WatchAction::shutdown), CompanionAgent::Command::shutdown);
    EXPECT_EQ(watchActionCommand(WatchAction::reboot), CompanionAgent::Command::reboot);
    EXPECT_EQ(watchActionCommand(WatchAction::sleep), CompanionAgent::Command::sleep);
    EXPECT_EQ(watchActionCommand(WatchAction::lock), CompanionAgent::Command::lock);
    // The remaining actions carry no command code.
    for (WatchAction action : {WatchAction::devices, WatchAction::statuses, WatchAction::status, WatchAction::wake})
        EXPECT_EQ(watchActionCommand(action), std::nullopt);
}

TEST(WatchProtocol, RequestsSurviveTheWire)
{
    // Covers a request without an id, the largest 64-bit id and an unknown action text, which is
    // kept as it is.
    const WatchRequest requests[] = {
        WatchRequest::make(WatchAction::devices),
        WatchRequest::make(WatchAction::status, 3),
        WatchRequest::make(WatchAction::lock, std::numeric_limits<std::int64_t>::max()),
        WatchRequest{QStringLiteral("Shutdown"), 3},
    };
    for (const WatchRequest &request : requests) {
        SCOPED_TRACE(request.action.toStdString());
        EXPECT_EQ(WatchRequest::parse(overTheWire(request.encode())), request);
    }
    // "deviceId" goes out as an integer, never as text.
    EXPECT_TRUE(WatchRequest::make(WatchAction::wake, 7).encode().value(u"deviceId").isInt());
    // A request without an id encodes only its action, with no deviceId key at all.
    EXPECT_EQ(WatchRequest::make(WatchAction::statuses).encode(), (EncodableMap{{"action", "statuses"}}));
}

TEST(WatchProtocol, RequestsWithoutATextActionAreNone)
{
    // No action, or an action that is an integer, null or a list, makes the whole request none.
    const EncodableMap unusable[] = {
        {}, {{"deviceId", 3}}, {{"action", 1}}, {{"action", EncodableValue()}}, {{"action", EncodableList{"wake"}}},
    };
    for (const EncodableMap &message : unusable)
        EXPECT_EQ(WatchRequest::parse(message), std::nullopt) << EncodableValue(message).toDebugString().toStdString();

    // A device id of another type reads as missing; the action stays, known or not.
    EXPECT_EQ(WatchRequest::parse({{"action", "status"}, {"deviceId", "3"}}),
              (WatchRequest{QStringLiteral("status"), std::nullopt}));
    // A floating 3.0 is not taken as the integer id 3.
    EXPECT_EQ(WatchRequest::parse({{"action", "status"}, {"deviceId", 3.0}}),
              (WatchRequest{QStringLiteral("status"), std::nullopt}));
    // An unknown action still parses, but kind() has no WatchAction for it.
    EXPECT_EQ(WatchRequest::parse({{"action", "dance"}, {"deviceId", 3}})->kind(), std::nullopt);
}

TEST(WatchProtocol, ApplicationContextSurvivesTheWire)
{
    const WatchApplicationContext context{{
        {3, QStringLiteral("Office PC"), QStringLiteral("AA:BB:CC:DD:EE:FF")},
        {7, QStringLiteral("NAS"), QString()},
    }};
    const EncodableMap encoded = context.encode();
    EXPECT_EQ(encoded.value(u"devices").toList().at(0),
              EncodableValue(EncodableMap{{"id", 3}, {"name", "Office PC"}, {"macAddress", "AA:BB:CC:DD:EE:FF"}}));
    EXPECT_EQ(WatchApplicationContext::parse(overTheWire(encoded)), context);
    // An empty device list round-trips, so an empty context differs from none.
    EXPECT_EQ(WatchApplicationContext::parse(WatchApplicationContext{}.encode()), WatchApplicationContext{});
}

TEST(WatchProtocol, ApplicationContextKeepsOnlyUsableDevices)
{
    // An entry needs an integer id and a text name to be kept; a MAC of another type is kept as
    // empty text, extra keys and the top-level "other" key are ignored.
    const EncodableMap payload{{"devices",
                                EncodableList{
                                    EncodableMap{{"id", 1}, {"name", "no MAC"}},
                                    EncodableMap{{"id", 2}, {"name", "numeric MAC"}, {"macAddress", 5}},
                                    EncodableMap{{"id", "3"}, {"name", "text id"}},
                                    EncodableMap{{"name", "no id"}},
                                    EncodableMap{{"id", 5}, {"name", 5}},
                                    EncodableMap{{"id", 6}},
                                    EncodableMap{{"id", 7}, {"name", "kept"}, {"macAddress", "m"}, {"extra", true}},
                                }},
                               {"other", "kept by the cache, not here"}};
    const std::optional<WatchApplicationContext> context = WatchApplicationContext::parse(payload);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->devices, (QList<WatchDeviceEntry>{{1, QStringLiteral("no MAC"), QString()},
                                                         {2, QStringLiteral("numeric MAC"), QString()},
                                                         {7, QStringLiteral("kept"), QStringLiteral("m")}}));
}

TEST(WatchProtocol, ApplicationContextOfAnotherShapeIsNone)
{
    // Unlike badly typed fields inside an entry, a missing or non-list devices value, an entry
    // that is not a map or a map with a non-text key rejects the whole payload.
    const EncodableMap unusable[] = {
        {},
        {{"other", 1}},
        {{"devices", "none"}},
        {{"devices", EncodableMap{}}},
        {{"devices", EncodableList{EncodableMap{{"id", 1}, {"name", "a"}}, 7}}},
        {{"devices", EncodableList{EncodableMap{{1, "text key expected"}}}}},
    };
    for (const EncodableMap &payload : unusable) {
        EXPECT_EQ(WatchApplicationContext::parse(payload), std::nullopt)
            << EncodableValue(payload).toDebugString().toStdString();
    }
}

TEST(WatchProtocol, StatusesAreKeyedByDecimalDeviceIds)
{
    WatchStatusesReply reply;
    reply.statuses.emplace(WatchStatusesReply::deviceIdKey(3), true);
    reply.statuses.emplace(WatchStatusesReply::deviceIdKey(12), false);
    // Ids 3 and 12 become the keys "3" and "12".
    EXPECT_EQ(reply.encode(), (EncodableMap{{"statuses", EncodableMap{{"3", true}, {"12", false}}}}));
    EXPECT_EQ(WatchStatusesReply::parse(overTheWire(reply.encode())), reply);
    EXPECT_EQ(WatchStatusesReply::parse(WatchStatusesReply{}.encode()), WatchStatusesReply{});

    // Missing statuses, a non-boolean value, an integer key or a list instead of a map all give
    // none.
    EXPECT_EQ(WatchStatusesReply::parse({}), std::nullopt);
    EXPECT_EQ(WatchStatusesReply::parse({{"statuses", EncodableMap{{"3", "true"}}}}), std::nullopt);
    EXPECT_EQ(WatchStatusesReply::parse({{"statuses", EncodableMap{{3, true}}}}), std::nullopt);
    EXPECT_EQ(WatchStatusesReply::parse({{"statuses", EncodableList{}}}), std::nullopt);
}

TEST(WatchProtocol, StatusKeysReadAsSignedDecimalIds)
{
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    // A plus sign and leading zeros are accepted and the full signed 64-bit range is read, one
    // past either end overflows to none, and whitespace, a decimal point, a sign alone, two signs
    // or a non-ASCII digit are rejected.
    const std::pair<const char *, std::optional<std::int64_t>> cases[] = {
        {"7", 7},
        {"+8", 8},
        {"-3", -3},
        {"007", 7},
        {"9223372036854775807", max},
        {"-9223372036854775808", min},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"x", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.0", std::nullopt},
        {"\xd9\xa1", std::nullopt}, // an Arabic-Indic digit one
    };
    for (const auto &[key, id] : cases)
        EXPECT_EQ(WatchStatusesReply::deviceIdFromKey(QString::fromUtf8(key)), id) << key;
}

TEST(WatchProtocol, StatusAndSuccessRepliesNeedBooleans)
{
    EXPECT_EQ(WatchStatusReply{true}.encode(), (EncodableMap{{"isAwake", true}}));
    EXPECT_EQ(WatchStatusReply::parse(overTheWire(WatchStatusReply{true}.encode()))->isAwake, true);
    EXPECT_EQ(WatchStatusReply::parse(overTheWire(WatchStatusReply{false}.encode()))->isAwake, false);
    EXPECT_FALSE(WatchStatusReply::parse({}));
    // The integer 1 is not taken as a boolean.
    EXPECT_FALSE(WatchStatusReply::parse({{"isAwake", 1}}));

    EXPECT_EQ(WatchSuccessReply{false}.encode(), (EncodableMap{{"success", false}}));
    EXPECT_EQ(WatchSuccessReply::parse(overTheWire(WatchSuccessReply{true}.encode()))->success, true);
    EXPECT_FALSE(WatchSuccessReply::parse({}));
    EXPECT_FALSE(WatchSuccessReply::parse({{"success", "true"}}));
    // Each reply reads only its own key, so an isAwake map is not a success reply.
    EXPECT_FALSE(WatchSuccessReply::parse({{"isAwake", true}}));
}
