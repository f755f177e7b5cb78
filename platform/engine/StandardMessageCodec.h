#pragma once

#include "platform/engine/EncodableValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace platform::engine {

// Why bytes could not be decoded.
enum class DecodeError {
    Truncated,      // the bytes end inside a value, or before what a size or count announces
    UnknownType,    // a type tag this codec does not know
    InvalidText,    // text that is not valid UTF-8
    TooDeep,        // lists and maps nested deeper than maxDepth
    TooLarge,       // the message exceeds maxMessageSize or memory, or a size does not fit in 64 bits
    DuplicateKey,   // a map holds two equal keys
    TrailingBytes,  // bytes left over after the value
    InvalidEnvelope // an envelope or method call of the wrong shape
};

QString toString(DecodeError error);

// The binary encoding of EncodableValue that crosses the channels.
//
// Each value is a type tag byte followed by its payload:
//   0x00 null, 0x01 true, 0x02 false,
//   0x03 integer: 8 bytes, little-endian two's complement,
//   0x04 double: 8 bytes, little-endian IEEE 754,
//   0x05 text: size, then that many bytes of UTF-8,
//   0x06 bytes: size, then the bytes,
//   0x07 list: count, then the values,
//   0x08 map: count, then key and value of each entry (keys in ascending order when we write them).
// Sizes and counts are unsigned LEB128 (7 bits per byte, low group first).
//
// Decoding never trusts the input: every length is checked against what
// follows, nesting is bounded, and failure is reported, never thrown or crashed on.
class StandardMessageCodec
{
public:
    static constexpr int maxDepth = 64;
    static constexpr qsizetype maxMessageSize = 64 * 1024 * 1024;

    static QByteArray encode(const EncodableValue &value);
    // The whole of `bytes` must be exactly one value.
    static std::optional<EncodableValue> decode(QByteArrayView bytes, DecodeError *error = nullptr);

    // Building blocks for envelopes: append one value / read one value at `position`
    // (advanced past it on success).
    static void writeValue(QByteArray &out, const EncodableValue &value);
    static std::optional<EncodableValue> readValue(QByteArrayView bytes, qsizetype &position,
                                                   DecodeError *error = nullptr);
};

} // namespace platform::engine
