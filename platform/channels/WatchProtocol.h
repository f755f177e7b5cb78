#pragma once

#include "platform/channels/CompanionAgent.h"
#include "platform/engine/EncodableValue.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <map>
#include <optional>

namespace platform::channels {

// The watch session's messages, for both ends: the application context the phone
// pushes, the requests the watch sends and the replies the phone gives. Messages are
// codec maps with text keys; key order carries no meaning.
//
// Parsing follows the reader's rules: a value of the wrong type makes the message (or
// the one entry) unusable rather than guessing.

enum class WatchAction {
    devices,
    statuses,
    status,
    wake,
    shutdown,
    reboot,
    sleep,
    lock,
};

// The "action" text of each request.
QLatin1StringView watchActionText(WatchAction action);
// Exact and case-sensitive: "Shutdown" or "wake-up" name no action.
std::optional<WatchAction> watchActionFromText(QStringView text);
// shutdown, reboot, sleep and lock carry a power command; the others none.
std::optional<CompanionAgent::Command> watchActionCommand(WatchAction action);

// One device as the phone describes it to the watch.
struct WatchDeviceEntry
{
    std::int64_t id = 0;
    QString name;
    QString macAddress; // as stored; empty when the phone sent none

    engine::EncodableMap encode() const;
    // None unless "id" is an integer and "name" a text; a missing or non-text
    // "macAddress" reads as empty text. Other keys are ignored.
    static std::optional<WatchDeviceEntry> parse(const engine::EncodableValue &entry);

    friend bool operator==(const WatchDeviceEntry &, const WatchDeviceEntry &) = default;
};

// {"devices": [{"id", "name", "macAddress"}, ...]}: the application context and the
// reply to "devices".
struct WatchApplicationContext
{
    QList<WatchDeviceEntry> devices;

    engine::EncodableMap encode() const;
    // None unless `payload` is a non-empty map whose "devices" is a list of maps with
    // text keys; entries that describe no device are skipped.
    static std::optional<WatchApplicationContext> parse(const engine::EncodableMap &payload);

    friend bool operator==(const WatchApplicationContext &, const WatchApplicationContext &) = default;
};

// {"action": text} or {"action": text, "deviceId": integer}.
struct WatchRequest
{
    // As sent: a text that names no action is kept, so the phone can answer it.
    QString action;
    std::optional<std::int64_t> deviceId;

    static WatchRequest make(WatchAction action, std::optional<std::int64_t> deviceId = std::nullopt);
    std::optional<WatchAction> kind() const { return watchActionFromText(action); }

    engine::EncodableMap encode() const;
    // None when the message is empty or its "action" is missing or not a text. A
    // "deviceId" that is not an integer is read as missing.
    static std::optional<WatchRequest> parse(const engine::EncodableMap &message);

    friend bool operator==(const WatchRequest &, const WatchRequest &) = default;
};

// {"statuses": {"<device id in decimal>": awake, ...}}: the reply to "statuses".
struct WatchStatusesReply
{
    std::map<QString, bool> statuses;

    static QString deviceIdKey(std::int64_t deviceId);
    // The watch's reading of a key: an optional "+" or "-", then decimal digits whose
    // value fits 64 signed bits; none for anything else.
    static std::optional<std::int64_t> deviceIdFromKey(QStringView key);

    engine::EncodableMap encode() const;
    // None unless `reply` is a non-empty map whose "statuses" maps texts to booleans.
    static std::optional<WatchStatusesReply> parse(const engine::EncodableMap &reply);

    friend bool operator==(const WatchStatusesReply &, const WatchStatusesReply &) = default;
};

// {"isAwake": boolean}: the reply to "status".
struct WatchStatusReply
{
    bool isAwake = false;

    engine::EncodableMap encode() const;
    // None unless "isAwake" is a boolean.
    static std::optional<WatchStatusReply> parse(const engine::EncodableMap &reply);
};

// {"success": boolean}: the reply to "wake", the power commands, and any device
// request the phone cannot carry out.
struct WatchSuccessReply
{
    bool success = false;

    engine::EncodableMap encode() const;
    // None unless "success" is a boolean (the text "true" is not).
    static std::optional<WatchSuccessReply> parse(const engine::EncodableMap &reply);
};

} // namespace platform::channels
