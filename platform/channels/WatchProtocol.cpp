/*
 * Encodes and parses the watch session's messages as text-keyed codec maps, and maps action texts
 * to actions and power commands through one table. Each message struct pairs an encode with a
 * static parse. A parse returns none when a required value has the wrong type, and skips or reads
 * as missing only the parts its header names. Device ids travel as integers in requests but as
 * decimal text keys in the statuses reply, and deviceIdKey and deviceIdFromKey convert between the
 * two.
 */
#include "platform/channels/WatchProtocol.h"

#include <iterator>
#include <limits>

namespace platform::channels {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

namespace {

// The same key constants serve encode and parse, so both ends spell each key alike.
constexpr QStringView actionKey = u"action";
constexpr QStringView deviceIdKey = u"deviceId";
constexpr QStringView devicesKey = u"devices";
constexpr QStringView idKey = u"id";
constexpr QStringView nameKey = u"name";
constexpr QStringView macAddressKey = u"macAddress";
constexpr QStringView statusesKey = u"statuses";
constexpr QStringView isAwakeKey = u"isAwake";
constexpr QStringView successKey = u"success";

struct ActionName
{
    WatchAction action;
    QLatin1StringView text;
};

constexpr ActionName actionNames[] = {
    {WatchAction::devices, QLatin1StringView("devices")},   {WatchAction::statuses, QLatin1StringView("statuses")},
    {WatchAction::status, QLatin1StringView("status")},     {WatchAction::wake, QLatin1StringView("wake")},
    {WatchAction::shutdown, QLatin1StringView("shutdown")}, {WatchAction::reboot, QLatin1StringView("reboot")},
    {WatchAction::sleep, QLatin1StringView("sleep")},       {WatchAction::lock, QLatin1StringView("lock")},
};
// This checks only the row count. Lookups match by value, so row order does not matter, but a new
// action needs its own row.
static_assert(std::size(actionNames) == std::size_t(WatchAction::lock) + 1, "every action has its text");

// The value under `key` when it is a boolean.
std::optional<bool> boolAt(const EncodableMap &map, QStringView key)
{
    const EncodableValue *value = map.find(key);
    if (!value || !value->isBool())
        return std::nullopt;
    return value->toBool();
}

} // namespace

QLatin1StringView watchActionText(WatchAction action)
{
    for (const ActionName &name : actionNames) {
        if (name.action == action)
            return name.text;
    }
    // Reached only for a value outside the enumeration, since every enumerator has a row.
    Q_UNREACHABLE();
    return {};
}

std::optional<WatchAction> watchActionFromText(QStringView text)
{
    for (const ActionName &name : actionNames) {
        if (text == name.text)
            return name.action;
    }
    return std::nullopt;
}

std::optional<CompanionAgent::Command> watchActionCommand(WatchAction action)
{
    switch (action) {
    case WatchAction::shutdown:
        return CompanionAgent::Command::shutdown;
    case WatchAction::reboot:
        return CompanionAgent::Command::reboot;
    case WatchAction::sleep:
        return CompanionAgent::Command::sleep;
    case WatchAction::lock:
        return CompanionAgent::Command::lock;
    case WatchAction::devices:
    case WatchAction::statuses:
    case WatchAction::status:
    case WatchAction::wake:
        return std::nullopt;
    }
    Q_UNREACHABLE();
    return std::nullopt;
}

EncodableMap WatchDeviceEntry::encode() const
{
    return EncodableMap{{idKey, id}, {nameKey, name}, {macAddressKey, macAddress}};
}

std::optional<WatchDeviceEntry> WatchDeviceEntry::parse(const EncodableValue &entry)
{
    // Missing keys and wrong types both give none. A missing "macAddress" gives empty text through
    // value() and toString().
    const EncodableValue *id = entry.find(idKey);
    const EncodableValue *name = entry.find(nameKey);
    if (!id || !id->isInt() || !name || !name->isString())
        return std::nullopt;
    // toString() is empty for anything that is not a text.
    return WatchDeviceEntry{id->toInt(), name->toString(), entry.value(macAddressKey).toString()};
}

EncodableMap WatchApplicationContext::encode() const
{
    EncodableList list;
    list.reserve(devices.size());
    for (const WatchDeviceEntry &device : devices)
        list.push_back(device.encode());
    return EncodableMap{{devicesKey, std::move(list)}};
}

std::optional<WatchApplicationContext> WatchApplicationContext::parse(const EncodableMap &payload)
{
    const EncodableValue *devices = payload.find(devicesKey);
    // An empty map, or one without a "devices" list, is no context at all, which differs from a
    // context whose list is empty.
    if (payload.isEmpty() || !devices || !devices->isList())
        return std::nullopt;
    // First pass: one element that is not a text-keyed map rejects the whole payload. The second
    // pass only skips maps that fail WatchDeviceEntry::parse. For example, [{id:1,name:"a"}, 5]
    // gives none, while [{id:1,name:"a"}, {name:"b"}] gives one device.
    for (const EncodableValue &entry : devices->toList()) {
        if (!entry.isMap() || !entry.toMap().hasOnlyTextKeys())
            return std::nullopt;
    }
    WatchApplicationContext context;
    for (const EncodableValue &entry : devices->toList()) {
        if (std::optional<WatchDeviceEntry> device = WatchDeviceEntry::parse(entry))
            context.devices.append(std::move(*device));
    }
    return context;
}

WatchRequest WatchRequest::make(WatchAction action, std::optional<std::int64_t> deviceId)
{
    // The action's text is stored, so a request made here equals the same request parsed from the
    // wire.
    return WatchRequest{QString(watchActionText(action)), deviceId};
}

EncodableMap WatchRequest::encode() const
{
    // When deviceId is absent, the key is left out entirely rather than sent with some empty
    // value.
    EncodableMap message{{actionKey, action}};
    if (deviceId)
        message.insert(deviceIdKey, *deviceId);
    return message;
}

std::optional<WatchRequest> WatchRequest::parse(const EncodableMap &message)
{
    const EncodableValue *action = message.find(actionKey);
    if (message.isEmpty() || !action || !action->isString())
        return std::nullopt;
    WatchRequest request{action->toString(), std::nullopt};
    // A deviceId of another type is dropped, and the request still parses.
    if (const EncodableValue *deviceId = message.find(deviceIdKey); deviceId && deviceId->isInt())
        request.deviceId = deviceId->toInt();
    return request;
}

QString WatchStatusesReply::deviceIdKey(std::int64_t deviceId)
{
    return QString::number(deviceId);
}

// Digits are folded into a negative accumulator, and the sign is applied at the end. An empty key
// or a lone sign has no digits and gives none.
std::optional<std::int64_t> WatchStatusesReply::deviceIdFromKey(QStringView key)
{
    qsizetype at = 0;
    bool negative = false;
    if (!key.isEmpty() && (key.front() == u'+' || key.front() == u'-')) {
        negative = key.front() == u'-';
        at = 1;
    }
    if (at == key.size())
        return std::nullopt;
    // Accumulated as a negative number, whose range reaches the minimum of 64 signed bits.
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    for (; at < key.size(); ++at) {
        const char16_t c = key[at].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // This checks that value * 10 - digit would not pass below min. Division truncates toward
        // zero, which rounds this negative quotient up. For "9223372036854775808" the last step
        // has value -922337203685477580 and (min + 8) / 10 is the same number, so it passes and
        // value becomes min.
        if (value < (min + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // Only "+9223372036854775808" or the same digits unsigned reach here, and their positive value
    // does not fit. With "-" in front, the same digits return min above.
    if (value == min)
        return std::nullopt;
    return -value;
}

EncodableMap WatchStatusesReply::encode() const
{
    EncodableMap map;
    // Each entry's text key is used as is; no check is made here that it reads back as a device
    // id.
    for (const auto &[deviceId, awake] : statuses)
        map.insert(deviceId, awake);
    return EncodableMap{{statusesKey, std::move(map)}};
}

std::optional<WatchStatusesReply> WatchStatusesReply::parse(const EncodableMap &reply)
{
    const EncodableValue *statuses = reply.find(statusesKey);
    if (!statuses || !statuses->isMap())
        return std::nullopt;
    WatchStatusesReply parsed;
    // One non-text key or non-boolean value rejects the whole reply, unlike the device list, which
    // skips bad entries.
    for (const auto &[key, value] : statuses->toMap()) {
        if (!key.isString() || !value.isBool())
            return std::nullopt;
        parsed.statuses.emplace(key.toString(), value.toBool());
    }
    return parsed;
}

EncodableMap WatchStatusReply::encode() const
{
    return EncodableMap{{isAwakeKey, isAwake}};
}

std::optional<WatchStatusReply> WatchStatusReply::parse(const EncodableMap &reply)
{
    // Only a real boolean counts; the text "true" or an integer reads as missing.
    if (const std::optional<bool> isAwake = boolAt(reply, isAwakeKey))
        return WatchStatusReply{*isAwake};
    return std::nullopt;
}

EncodableMap WatchSuccessReply::encode() const
{
    return EncodableMap{{successKey, success}};
}

std::optional<WatchSuccessReply> WatchSuccessReply::parse(const EncodableMap &reply)
{
    if (const std::optional<bool> success = boolAt(reply, successKey))
        return WatchSuccessReply{*success};
    return std::nullopt;
}

} // namespace platform::channels
