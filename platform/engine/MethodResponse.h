#pragma once

#include "platform/engine/EncodableValue.h"
#include "platform/engine/MethodError.h"

namespace platform::engine {

// What the caller of a method gets back.
struct MethodResponse
{
    enum class Kind {
        Success,        // `value` holds the answer
        Error,          // `error` holds the handler's error
        NotImplemented, // the handler does not implement the method
        NoHandler,      // nobody handles the channel
        MalformedReply  // the answer could not be decoded
    };

    Kind kind = Kind::NoHandler;
    EncodableValue value;
    MethodError error;

    bool isSuccess() const { return kind == Kind::Success; }

    static MethodResponse success(EncodableValue value) { return {Kind::Success, std::move(value), {}}; }
    static MethodResponse failure(MethodError error) { return {Kind::Error, {}, std::move(error)}; }
    static MethodResponse of(Kind kind) { return {kind, {}, {}}; }

    friend bool operator==(const MethodResponse &, const MethodResponse &) = default;
};

} // namespace platform::engine
