#pragma once

#include "platform/engine/MethodResponse.h"

#include <QString>

#include <stdexcept>

namespace app {

// A request to the host over a channel that did not succeed.
class ChannelError : public std::runtime_error
{
public:
    enum class Kind {
        Error,            // the host answered with an error (`code`, e.g. "UNAVAILABLE")
        NotImplemented,   // the host does not know the method
        NoHandler,        // nobody answers the channel
        MalformedReply,   // the answer could not be decoded
        UnexpectedAnswer, // a success value the request cannot use
        InvalidRequest    // not sent: the arguments cannot be put on the channel
    };

    ChannelError(Kind kind, QString channel, QString code, QString message);

    // Throws the matching error for every response that is not a success.
    static void throwUnlessSuccess(const platform::engine::MethodResponse &response, const QString &channel);

    Kind kind() const noexcept { return _kind; }
    const QString &channel() const noexcept { return _channel; }
    const QString &code() const noexcept { return _code; }
    const QString &message() const noexcept { return _message; }

private:
    Kind _kind;
    QString _channel;
    QString _code;
    QString _message;
};

} // namespace app
