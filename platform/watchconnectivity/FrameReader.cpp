/*
 * Builds and parses length-prefixed frames. frame() puts the payload length before the payload,
 * and FrameReader buffers incoming bytes and hands out whole payloads one at a time. Consumed
 * bytes are only counted in _offset and are dropped at the next append, so a loop of next() calls
 * copies nothing but the payloads.
 */
#include "FrameReader.h"

#include <QtEndian>

namespace platform::watchconnectivity {

QByteArray frame(const QByteArray &payload)
{
    Q_ASSERT(payload.size() <= maxFramePayload);
    // The four header bytes are left uninitialised and then overwritten with the length: a 10-byte
    // payload gives 00 00 00 0A, then the payload.
    QByteArray framed(frameHeaderSize, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), framed.data());
    framed.append(payload);
    return framed;
}

void FrameReader::append(const QByteArray &bytes)
{
    if (_failed)
        return;
    // Drop what has been consumed before growing, so the buffer stays near one frame.
    if (_offset > 0) {
        _buffer.remove(0, _offset);
        _offset = 0;
    }
    _buffer.append(bytes);
}

std::optional<QByteArray> FrameReader::next()
{
    if (_failed || _buffer.size() - _offset < frameHeaderSize)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(_buffer.constData() + _offset);
    // Checked before waiting for the body, so a bad header fails at once instead of buffering up
    // to 4 GiB.
    if (qint64(length) > maxFramePayload) {
        _failed = true;
        _buffer.clear();
        _offset = 0;
        return std::nullopt;
    }
    if (_buffer.size() - _offset - frameHeaderSize < qsizetype(length))
        return std::nullopt;
    QByteArray payload = _buffer.mid(_offset + frameHeaderSize, qsizetype(length));
    _offset += frameHeaderSize + qsizetype(length);
    return payload;
}

} // namespace platform::watchconnectivity
