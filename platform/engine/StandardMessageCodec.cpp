/*
 * Encodes values into a tagged binary form and decodes them back. Each value starts with a
 * one-byte tag. Integers and doubles follow as eight little-endian bytes, while strings, byte
 * arrays, lists and maps follow with a variable-length size. Decoding runs through a Reader that
 * walks a byte view, records the error it hits and returns nullopt. readValue adds size limits and
 * out-of-memory handling, and decode also requires that the value uses every byte.
 */
#include "platform/engine/StandardMessageCodec.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace platform::engine {

namespace {

// One tag byte opens every encoded value; any other byte fails decoding with UnknownType.
enum Tag : quint8 {
    TagNull = 0x00,
    TagTrue = 0x01,
    TagFalse = 0x02,
    TagInt = 0x03,
    TagDouble = 0x04,
    TagString = 0x05,
    TagBytes = 0x06,
    TagList = 0x07,
    TagMap = 0x08,
};

// Seven bits per byte, lowest first, with the high bit set while more bytes follow. Example: 300
// is written 0xAC 0x02, since 300 & 0x7f is 0x2C plus the continuation bit and 300 >> 7 is 2. The
// do-while writes a single 0x00 byte for zero.
void writeSize(QByteArray &out, quint64 size)
{
    do {
        quint8 byte = size & 0x7f;
        size >>= 7;
        if (size != 0)
            byte |= 0x80;
        out.append(static_cast<char>(byte));
    } while (size != 0);
}

// Integers are written through this as their two's-complement bits, and doubles as their bit
// pattern.
void writeFixed64(QByteArray &out, quint64 bits)
{
    char buffer[8];
    qToLittleEndian(bits, buffer);
    out.append(buffer, sizeof buffer);
}

class Reader
{
public:
    Reader(QByteArrayView bytes, qsizetype position)
        : _bytes(bytes)
        , _position(position)
    {
    }

    qsizetype position() const { return _position; }
    DecodeError error() const { return _error; }

    // depth counts the lists and maps around this value, starting at 0 for the top level.
    std::optional<EncodableValue> value(int depth)
    {
        quint8 tag = 0;
        if (!byte(tag))
            return std::nullopt;
        switch (tag) {
        case TagNull:
            return EncodableValue();
        case TagTrue:
            return EncodableValue(true);
        case TagFalse:
            return EncodableValue(false);
        case TagInt: {
            quint64 bits = 0;
            if (!fixed64(bits))
                return std::nullopt;
            // The eight bytes are read back as a signed integer, undoing the encoder's cast.
            return EncodableValue(static_cast<std::int64_t>(bits));
        }
        case TagDouble: {
            quint64 bits = 0;
            if (!fixed64(bits))
                return std::nullopt;
            return EncodableValue(std::bit_cast<double>(bits));
        }
        case TagString: {
            QByteArrayView utf8;
            if (!sized(utf8))
                return std::nullopt;
            // A leading U+FEFF is part of the text, not a byte-order mark to drop.
            QStringDecoder decoder(QStringDecoder::Utf8,
                                   QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            QString text = decoder.decode(utf8);
            // Any malformed UTF-8 sequence fails the whole message instead of being replaced.
            if (decoder.hasError())
                return fail(DecodeError::InvalidText);
            return EncodableValue(std::move(text));
        }
        case TagBytes: {
            QByteArrayView data;
            if (!sized(data))
                return std::nullopt;
            // Copied out, since the view points into the message buffer.
            return EncodableValue(data.toByteArray());
        }
        case TagList:
            return list(depth);
        case TagMap:
            return map(depth);
        default:
            return fail(DecodeError::UnknownType);
        }
    }

private:
    // Keeps the latest error; returning nullopt_t lets a value function fail in one statement.
    std::nullopt_t fail(DecodeError error)
    {
        _error = error;
        return std::nullopt;
    }

    qsizetype remaining() const { return _bytes.size() - _position; }

    bool byte(quint8 &out)
    {
        if (remaining() < 1) {
            fail(DecodeError::Truncated);
            return false;
        }
        out = static_cast<quint8>(_bytes[_position++]);
        return true;
    }

    bool fixed64(quint64 &out)
    {
        if (remaining() < 8) {
            fail(DecodeError::Truncated);
            return false;
        }
        out = qFromLittleEndian<quint64>(_bytes.data() + _position);
        _position += 8;
        return true;
    }

    // A size or count; it can never exceed the bytes that remain, since every
    // byte, element or entry takes at least one byte.
    bool size(qsizetype &out)
    {
        quint64 value = 0;
        for (int shift = 0;; shift += 7) {
            quint8 b = 0;
            if (!byte(b))
                return false;
            // The tenth byte may carry only the top bit of a 64-bit size, and must be the last.
            if (shift == 63 && ((b & 0x7f) > 1 || (b & 0x80) != 0)) {
                fail(DecodeError::TooLarge);
                return false;
            }
            value |= static_cast<quint64>(b & 0x7f) << shift;
            if ((b & 0x80) == 0)
                break;
        }
        // Checked against the bytes that remain, so any size that passes also fits in qsizetype.
        // Example: a count of 5 with 3 bytes left is Truncated.
        if (value > static_cast<quint64>(remaining())) {
            fail(DecodeError::Truncated);
            return false;
        }
        out = static_cast<qsizetype>(value);
        return true;
    }

    // Room to set aside for `count` elements. A count is bounded by the bytes that remain, but
    // nested lists and maps all share those same bytes, so reserving each claimed count in full
    // multiplies one message into gigabytes. Beyond a small start, storage grows with the
    // elements that actually arrive.
    static size_t reservable(qsizetype count)
    {
        constexpr qsizetype reserveLimit = 256;
        // Example: a claimed count of 100000 reserves 256 slots, and a count of 3 reserves 3.
        return static_cast<size_t>(std::min(count, reserveLimit));
    }

    bool sized(QByteArrayView &out)
    {
        qsizetype length = 0;
        if (!size(length))
            return false;
        // In range, because size already checked the length against the bytes that remain.
        out = _bytes.sliced(_position, length);
        _position += length;
        return true;
    }

    std::optional<EncodableValue> list(int depth)
    {
        // Checked before the count is read. With depth starting at 0, at most maxDepth lists and
        // maps can nest.
        if (depth >= StandardMessageCodec::maxDepth)
            return fail(DecodeError::TooDeep);
        qsizetype count = 0;
        if (!size(count))
            return std::nullopt;
        EncodableList items;
        items.reserve(reservable(count));
        for (qsizetype i = 0; i < count; ++i) {
            // A failure inside any element ends the whole list; the Reader already holds the
            // error.
            auto item = value(depth + 1);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
        }
        return EncodableValue(std::move(items));
    }

    std::optional<EncodableValue> map(int depth)
    {
        if (depth >= StandardMessageCodec::maxDepth)
            return fail(DecodeError::TooDeep);
        qsizetype count = 0;
        if (!size(count))
            return std::nullopt;
        std::vector<EncodableMap::Entry> entries;
        entries.reserve(reservable(count));
        for (qsizetype i = 0; i < count; ++i) {
            // Keys may be any value, not only strings.
            auto key = value(depth + 1);
            if (!key)
                return std::nullopt;
            auto item = value(depth + 1);
            if (!item)
                return std::nullopt;
            entries.emplace_back(std::move(*key), std::move(*item));
        }
        EncodableMap result;
        // A key that appears twice fails the whole message instead of one entry overwriting
        // another.
        if (!EncodableMap::fromEntries(std::move(entries), result))
            return fail(DecodeError::DuplicateKey);
        return EncodableValue(std::move(result));
    }

    QByteArrayView _bytes;
    qsizetype _position;
    // Every nullopt the Reader returns comes from a fail call, which sets this.
    DecodeError _error = DecodeError::Truncated;
};

} // namespace

QString toString(DecodeError error)
{
    switch (error) {
    case DecodeError::Truncated:
        return QStringLiteral("message truncated");
    case DecodeError::UnknownType:
        return QStringLiteral("unknown value type");
    case DecodeError::InvalidText:
        return QStringLiteral("text is not valid UTF-8");
    case DecodeError::TooDeep:
        return QStringLiteral("values nested too deeply");
    case DecodeError::TooLarge:
        return QStringLiteral("message or length too large");
    case DecodeError::DuplicateKey:
        return QStringLiteral("map holds a key twice");
    case DecodeError::TrailingBytes:
        return QStringLiteral("bytes left after the value");
    case DecodeError::InvalidEnvelope:
        return QStringLiteral("envelope of the wrong shape");
    }
    // Reached only for a value outside the enumerators, and gives an empty string.
    return {};
}

void StandardMessageCodec::writeValue(QByteArray &out, const EncodableValue &value)
{
    switch (value.type()) {
    case EncodableValue::Type::Null:
        out.append(static_cast<char>(TagNull));
        return;
    case EncodableValue::Type::Bool:
        out.append(static_cast<char>(value.toBool() ? TagTrue : TagFalse));
        return;
    case EncodableValue::Type::Int:
        out.append(static_cast<char>(TagInt));
        writeFixed64(out, static_cast<quint64>(value.toInt()));
        return;
    case EncodableValue::Type::Double:
        out.append(static_cast<char>(TagDouble));
        writeFixed64(out, std::bit_cast<quint64>(value.toDouble()));
        return;
    case EncodableValue::Type::String: {
        // The size is the UTF-8 byte count, not the character count: "é" is written 0x05 0x02 0xC3
        // 0xA9.
        const QByteArray utf8 = std::get<QString>(value.variant()).toUtf8();
        out.append(static_cast<char>(TagString));
        writeSize(out, static_cast<quint64>(utf8.size()));
        out.append(utf8);
        return;
    }
    case EncodableValue::Type::Bytes: {
        const auto &bytes = std::get<QByteArray>(value.variant());
        out.append(static_cast<char>(TagBytes));
        writeSize(out, static_cast<quint64>(bytes.size()));
        out.append(bytes);
        return;
    }
    case EncodableValue::Type::List: {
        const auto &list = std::get<EncodableList>(value.variant());
        out.append(static_cast<char>(TagList));
        writeSize(out, list.size());
        for (const auto &item : list)
            writeValue(out, item);
        return;
    }
    case EncodableValue::Type::Map: {
        const auto &map = std::get<EncodableMap>(value.variant());
        out.append(static_cast<char>(TagMap));
        writeSize(out, static_cast<quint64>(map.size()));
        for (const auto &[key, item] : map) {
            writeValue(out, key);
            writeValue(out, item);
        }
        return;
    }
    }
}

std::optional<EncodableValue> StandardMessageCodec::readValue(QByteArrayView bytes, qsizetype &position,
                                                              DecodeError *error)
{
    // Messages above maxMessageSize, and starting positions outside the bytes, are refused as
    // TooLarge before any reading.
    if (bytes.size() > maxMessageSize || position < 0 || position > bytes.size()) {
        if (error)
            *error = DecodeError::TooLarge;
        return std::nullopt;
    }
    Reader reader(bytes, position);
    std::optional<EncodableValue> value;
    try {
        value = reader.value(0);
    } catch (const std::bad_alloc &) {
        // A message may still hold more values than memory does; the sender must not end us.
        if (error)
            *error = DecodeError::TooLarge;
        return std::nullopt;
    }
    if (!value) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    // position moves only on success, so after a failure it still points where reading began.
    position = reader.position();
    return value;
}

QByteArray StandardMessageCodec::encode(const EncodableValue &value)
{
    QByteArray out;
    writeValue(out, value);
    return out;
}

std::optional<EncodableValue> StandardMessageCodec::decode(QByteArrayView bytes, DecodeError *error)
{
    qsizetype position = 0;
    auto value = readValue(bytes, position, error);
    // Example: the two bytes 0x00 0x00 read as null with position 1, so the stray second byte
    // makes this TrailingBytes.
    if (value && position != bytes.size()) {
        if (error)
            *error = DecodeError::TrailingBytes;
        return std::nullopt;
    }
    return value;
}

} // namespace platform::engine
