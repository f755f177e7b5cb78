/*
 * Turns a WireMessage into a text-keyed map envelope encoded with the standard message codec, and
 * back again. The envelope always names its kind. Id, body, and a failure's code and text appear
 * only for the kinds that use them. Decoding rejects a payload that lacks what its kind needs.
 */
#include "WireMessage.h"

#include "platform/engine/StandardMessageCodec.h"

#include <array>
#include <utility>

namespace platform::watchconnectivity {

using platform::engine::StandardMessageCodec;

namespace {

// One name per kind. Encoding and decoding both look names up here, so a kind missing from this
// table is written without a kind and refused on decoding.
constexpr std::array<std::pair<WireKind, const char *>, 6> kindNames{{
    {WireKind::Welcome, "welcome"},
    {WireKind::Busy, "busy"},
    {WireKind::Context, "context"},
    {WireKind::Message, "message"},
    {WireKind::Reply, "reply"},
    {WireKind::Failure, "failure"},
}};

const auto keyKind = QStringLiteral("kind");
const auto keyId = QStringLiteral("id");
const auto keyBody = QStringLiteral("body");
const auto keyCode = QStringLiteral("code");
const auto keyText = QStringLiteral("text");

// The kinds that pair a message with its answer carry an id.
bool hasId(WireKind kind)
{
    return kind == WireKind::Message || kind == WireKind::Reply || kind == WireKind::Failure;
}

// Welcome is left out because its body may be absent, so decoding does not demand it, though
// encoding always writes it.
bool needsBody(WireKind kind)
{
    return kind == WireKind::Context || kind == WireKind::Message || kind == WireKind::Reply;
}

// Example: 7 gives PayloadTooLarge, while 0 or 12 gives nothing.
std::optional<SessionErrorCode> errorCode(std::int64_t number)
{
    if (number < qint64(SessionErrorCode::SetupFailed) || number > qint64(SessionErrorCode::MessageRefused))
        return std::nullopt;
    return SessionErrorCode(number);
}

} // namespace

QByteArray encodeWireMessage(const WireMessage &message)
{
    EncodableMap envelope;
    for (const auto &[kind, name] : kindNames) {
        if (kind == message.kind)
            envelope.insert(keyKind, EncodableValue(name));
    }
    if (hasId(message.kind))
        envelope.insert(keyId, EncodableValue(message.id));
    if (needsBody(message.kind) || message.kind == WireKind::Welcome)
        envelope.insert(keyBody, message.body);
    if (message.kind == WireKind::Failure) {
        envelope.insert(keyCode, EncodableValue(qint64(message.error)));
        envelope.insert(keyText, EncodableValue(message.text));
    }
    return StandardMessageCodec::encode(EncodableValue(std::move(envelope)));
}

std::optional<WireMessage> decodeWireMessage(const QByteArray &payload)
{
    std::optional<EncodableValue> decoded = StandardMessageCodec::decode(payload);
    // Bytes the codec cannot read, or anything but a map with text keys, are not a frame of this
    // protocol.
    if (!decoded || !isTextKeyedMap(*decoded))
        return std::nullopt;
    const EncodableValue &envelope = *decoded;

    WireMessage message;
    const EncodableValue &kindValue = envelope.value(keyKind);
    bool known = false;
    for (const auto &[kind, name] : kindNames) {
        if (kindValue.isString() && kindValue.toString() == QLatin1String(name)) {
            message.kind = kind;
            known = true;
        }
    }
    if (!known)
        return std::nullopt;

    if (hasId(message.kind)) {
        if (!envelope.value(keyId).isInt())
            return std::nullopt;
        message.id = envelope.value(keyId).toInt();
    }
    if (needsBody(message.kind) && !envelope.contains(keyBody))
        return std::nullopt;
    message.body = envelope.value(keyBody);
    if (message.kind == WireKind::Failure) {
        // A code this build does not know still fails the message; it just says less.
        const EncodableValue &code = envelope.value(keyCode);
        if (!code.isInt())
            return std::nullopt;
        // Example: a code of 42 decodes as MessageRefused, and its text is kept.
        message.error = errorCode(code.toInt()).value_or(SessionErrorCode::MessageRefused);
        message.text = envelope.value(keyText).toString();
    }
    return message;
}

bool isTextKeyedMap(const EncodableValue &value)
{
    return value.isMap() && value.toMap().hasOnlyTextKeys();
}

bool hasTextKeys(const EncodableMap &map)
{
    return map.hasOnlyTextKeys();
}

} // namespace platform::watchconnectivity
