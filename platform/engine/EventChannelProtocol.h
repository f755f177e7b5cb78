#pragma once

#include "platform/engine/EncodableValue.h"
#include "platform/engine/MethodError.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace platform::engine::detail {

// How the two ends of an event channel talk (private to EventChannel and EventSubscription).
//   App -> host: method call "listen" or "cancel" with arguments [subscription id, arguments].
//   host -> App: [subscription id, 0, event] | [subscription id, 1, code, message, details] | [subscription id, 2].
// The id lets App drop events of an earlier listen that were already under way.
namespace EventChannelProtocol {

inline const QString listenMethod = QStringLiteral("listen");
inline const QString cancelMethod = QStringLiteral("cancel");

struct Request
{
    std::int64_t id = 0;
    EncodableValue arguments;
};

struct Event
{
    enum class Kind { Event, Error, End };
    std::int64_t id = 0;
    Kind kind = Kind::End;
    EncodableValue value;
    MethodError error;
};

EncodableValue requestArguments(std::int64_t id, const EncodableValue &arguments);
std::optional<Request> parseRequest(const EncodableValue &callArguments);

QByteArray encodeEvent(std::int64_t id, const EncodableValue &event);
QByteArray encodeError(std::int64_t id, const MethodError &error);
QByteArray encodeEnd(std::int64_t id);
std::optional<Event> decodeEvent(const QByteArray &message);

} // namespace EventChannelProtocol

} // namespace platform::engine::detail
