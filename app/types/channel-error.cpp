/*
 * Builds ChannelError, a runtime_error whose what() text is put together from its kind, channel,
 * code and message, and keeps each part for callers to read. throwUnlessSuccess is the shared
 * check the services run on each method response, turning every kind other than success into the
 * matching ChannelError kind.
 */
#include "types/channel-error.h"

namespace app {

namespace {

// Each kind uses only the parts it has: Error with channel "c", code "X" and message "m" gives "c
// answered X: m", while NoHandler gives "c: no handler".
std::string describe(ChannelError::Kind kind, const QString &channel, const QString &code, const QString &message)
{
    QString text;
    switch (kind) {
    case ChannelError::Kind::Error:
        text = QStringLiteral("%1 answered %2: %3").arg(channel, code, message);
        break;
    case ChannelError::Kind::NotImplemented:
        text = QStringLiteral("%1: method not implemented").arg(channel);
        break;
    case ChannelError::Kind::NoHandler:
        text = QStringLiteral("%1: no handler").arg(channel);
        break;
    case ChannelError::Kind::MalformedReply:
        text = QStringLiteral("%1: malformed reply").arg(channel);
        break;
    case ChannelError::Kind::UnexpectedAnswer:
        text = QStringLiteral("%1: unexpected answer %2").arg(channel, message);
        break;
    case ChannelError::Kind::InvalidRequest:
        text = QStringLiteral("%1: not sent, %2").arg(channel, message);
        break;
    }
    return text.toStdString();
}

} // namespace

// describe runs in the base initializer, before the members below move from the arguments, so it
// reads them whole.
ChannelError::ChannelError(Kind kind, QString channel, QString code, QString message)
    : std::runtime_error(describe(kind, channel, code, message))
    , _kind(kind)
    , _channel(std::move(channel))
    , _code(std::move(code))
    , _message(std::move(message))
{
}

void ChannelError::throwUnlessSuccess(const platform::engine::MethodResponse &response, const QString &channel)
{
    using platform::engine::MethodResponse;
    switch (response.kind) {
    case MethodResponse::Kind::Success:
        return;
    // Only an error answer carries a code and a message; the other failures throw with both empty.
    case MethodResponse::Kind::Error:
        throw ChannelError(Kind::Error, channel, response.error.code, response.error.message);
    case MethodResponse::Kind::NotImplemented:
        throw ChannelError(Kind::NotImplemented, channel, {}, {});
    case MethodResponse::Kind::NoHandler:
        throw ChannelError(Kind::NoHandler, channel, {}, {});
    case MethodResponse::Kind::MalformedReply:
        throw ChannelError(Kind::MalformedReply, channel, {}, {});
    }
    // A kind value outside the listed enumerators reaches here and counts as a malformed reply.
    throw ChannelError(Kind::MalformedReply, channel, {}, {});
}

} // namespace app
