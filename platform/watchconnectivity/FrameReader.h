#pragma once

#include <QByteArray>

#include <optional>

namespace platform::watchconnectivity {

// Frames on the session socket: a 4-byte big-endian payload length, then the payload.
inline constexpr qsizetype maxFramePayload = 1024 * 1024;
inline constexpr qsizetype frameHeaderSize = 4;

// Returns the framed form of `payload`; the caller keeps payloads within maxFramePayload.
QByteArray frame(const QByteArray &payload);

// Cuts a byte stream into frame payloads. A header announcing more than maxFramePayload
// makes the reader fail for good: the stream cannot be resynchronised after it.
class FrameReader
{
public:
    void append(const QByteArray &bytes);

    // The next complete payload, if one has arrived.
    std::optional<QByteArray> next();

    bool failed() const { return _failed; }

private:
    QByteArray _buffer;
    qsizetype _offset = 0;
    bool _failed = false;
};

} // namespace platform::watchconnectivity
