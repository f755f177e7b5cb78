/*
 * Turns method calls and their answers into bytes and back, writing each part with
 * StandardMessageCodec::writeValue and reading it with readValue while one position walks through
 * the buffer. The decoders refuse a wrong shape, a value that cannot be read, or bytes left over,
 * and report the reason through the optional DecodeError pointer.
 */
#include "platform/engine/StandardMethodCodec.h"

namespace platform::engine {

namespace {

constexpr char successTag = 0x00;
constexpr char errorTag = 0x01;

void setError(DecodeError *out, DecodeError error)
{
    if (out)
        *out = error;
}

} // namespace

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall &call)
{
    QByteArray out;
    StandardMessageCodec::writeValue(out, call.method);
    StandardMessageCodec::writeValue(out, call.arguments);
    return out;
}

std::optional<MethodCall> StandardMethodCodec::decodeMethodCall(QByteArrayView bytes, DecodeError *error)
{
    // One position serves both reads, so the arguments are read from where the method name ended.
    qsizetype position = 0;
    auto method = StandardMessageCodec::readValue(bytes, position, error);
    if (!method)
        return std::nullopt;
    // When readValue fails it has already reported its reason, so only the shape check sets the
    // error here.
    if (!method->isString()) {
        setError(error, DecodeError::InvalidEnvelope);
        return std::nullopt;
    }
    auto arguments = StandardMessageCodec::readValue(bytes, position, error);
    if (!arguments)
        return std::nullopt;
    // Checked after both values, so a valid call followed by one more byte fails with
    // TrailingBytes instead of being accepted.
    if (position != bytes.size()) {
        setError(error, DecodeError::TrailingBytes);
        return std::nullopt;
    }
    return MethodCall{method->toString(), std::move(*arguments)};
}

QByteArray StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue &result)
{
    QByteArray out(1, successTag);
    StandardMessageCodec::writeValue(out, result);
    return out;
}

QByteArray StandardMethodCodec::encodeErrorEnvelope(const MethodError &error)
{
    QByteArray out(1, errorTag);
    StandardMessageCodec::writeValue(out, error.code);
    StandardMessageCodec::writeValue(out, error.message);
    StandardMessageCodec::writeValue(out, error.details);
    return out;
}

MethodResponse StandardMethodCodec::decodeEnvelope(QByteArrayView bytes, DecodeError *error)
{
    // An empty reply is the not-implemented answer, not a failure, so `error` is left untouched.
    if (bytes.isEmpty())
        return MethodResponse::of(MethodResponse::Kind::NotImplemented);

    const auto malformed = [&](DecodeError why) {
        setError(error, why);
        return MethodResponse::of(MethodResponse::Kind::MalformedReply);
    };
    // A local reason lets readValue report into something even when the caller passed no error
    // pointer; malformed copies it out.
    DecodeError why = DecodeError::InvalidEnvelope;
    // Reading starts at 1 to skip the tag byte.
    qsizetype position = 1;
    if (bytes[0] == successTag) {
        auto value = StandardMessageCodec::readValue(bytes, position, &why);
        if (!value)
            return malformed(why);
        if (position != bytes.size())
            return malformed(DecodeError::TrailingBytes);
        return MethodResponse::success(std::move(*value));
    }
    // Any other tag, such as 0x02, is not an envelope.
    if (bytes[0] != errorTag)
        return malformed(DecodeError::InvalidEnvelope);

    auto code = StandardMessageCodec::readValue(bytes, position, &why);
    if (!code)
        return malformed(why);
    auto message = StandardMessageCodec::readValue(bytes, position, &why);
    if (!message)
        return malformed(why);
    auto details = StandardMessageCodec::readValue(bytes, position, &why);
    if (!details)
        return malformed(why);
    if (position != bytes.size())
        return malformed(DecodeError::TrailingBytes);
    // Types are checked only after all three values were read and nothing trails, so a truncated
    // error envelope reports the read failure rather than InvalidEnvelope.
    if (!code->isString() || !message->isString())
        return malformed(DecodeError::InvalidEnvelope);
    return MethodResponse::failure(MethodError{code->toString(), message->toString(), std::move(*details)});
}

} // namespace platform::engine
