/*
 * Encodes and decodes the messages of an event channel. A listen or cancel request is the list
 * [id, arguments]. Each host message is a list led by the subscription id and a kind number, then
 * the fields that kind needs. Decoders return nullopt for any shape they do not expect.
 */
#include "platform/engine/EventChannelProtocol.h"

#include "platform/engine/StandardMessageCodec.h"

namespace platform::engine::detail::EventChannelProtocol {

namespace {

// Kind numbers sent second in each host message; decodeEvent switches on them.
constexpr std::int64_t eventKind = 0;
constexpr std::int64_t errorKind = 1;
constexpr std::int64_t endKind = 2;

} // namespace

EncodableValue requestArguments(std::int64_t id, const EncodableValue &arguments)
{
    return EncodableList{id, arguments};
}

std::optional<Request> parseRequest(const EncodableValue &callArguments)
{
    const auto &list = callArguments.toList();
    // Needs exactly [int id, arguments]; the arguments may be any value, null included.
    if (!callArguments.isList() || list.size() != 2 || !list[0].isInt())
        return std::nullopt;
    return Request{list[0].toInt(), list[1]};
}

QByteArray encodeEvent(std::int64_t id, const EncodableValue &event)
{
    return StandardMessageCodec::encode(EncodableList{id, eventKind, event});
}

QByteArray encodeError(std::int64_t id, const MethodError &error)
{
    return StandardMessageCodec::encode(EncodableList{id, errorKind, error.code, error.message, error.details});
}

QByteArray encodeEnd(std::int64_t id)
{
    return StandardMessageCodec::encode(EncodableList{id, endKind});
}

std::optional<Event> decodeEvent(const QByteArray &message)
{
    const auto decoded = StandardMessageCodec::decode(message);
    if (!decoded || !decoded->isList())
        return std::nullopt;
    const auto &list = decoded->toList();
    // Id and kind must both be integers before the kind decides how many fields follow.
    if (list.size() < 2 || !list[0].isInt() || !list[1].isInt())
        return std::nullopt;
    const std::int64_t id = list[0].toInt();
    switch (list[1].toInt()) {
    case eventKind:
        // Each kind fixes the length: [7, 0, x] is an event, [7, 2] ends stream 7, and [7, 2, x]
        // is rejected.
        if (list.size() != 3)
            return std::nullopt;
        return Event{id, Event::Kind::Event, list[2], {}};
    case errorKind:
        // Code and message must be strings; details may be any value.
        if (list.size() != 5 || !list[2].isString() || !list[3].isString())
            return std::nullopt;
        return Event{id, Event::Kind::Error, {}, MethodError{list[2].toString(), list[3].toString(), list[4]}};
    case endKind:
        if (list.size() != 2)
            return std::nullopt;
        return Event{id, Event::Kind::End, {}, {}};
    default:
        return std::nullopt;
    }
}

} // namespace platform::engine::detail::EventChannelProtocol
