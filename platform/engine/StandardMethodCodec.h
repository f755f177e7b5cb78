#pragma once

#include "platform/engine/MethodCall.h"
#include "platform/engine/MethodError.h"
#include "platform/engine/MethodResponse.h"
#include "platform/engine/StandardMessageCodec.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace platform::engine {

// Method calls and their answers on top of StandardMessageCodec.
//
//   method call:      text value (the method name), then the arguments value
//   success envelope: 0x00, then the result value
//   error envelope:   0x01, then code (text), message (text), details (value)
//   not implemented:  no bytes at all
class StandardMethodCodec
{
public:
    static QByteArray encodeMethodCall(const MethodCall &call);
    static std::optional<MethodCall> decodeMethodCall(QByteArrayView bytes, DecodeError *error = nullptr);

    static QByteArray encodeSuccessEnvelope(const EncodableValue &result);
    static QByteArray encodeErrorEnvelope(const MethodError &error);
    static QByteArray encodeNotImplemented() { return {}; }

    // Success, Error or NotImplemented; MalformedReply when the bytes are no envelope.
    static MethodResponse decodeEnvelope(QByteArrayView bytes, DecodeError *error = nullptr);
};

} // namespace platform::engine
