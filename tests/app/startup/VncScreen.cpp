/*
 * Acts as an RFB 3.3 client over a loopback TCP socket so a test can see and click the
 * application's screen. connect does the handshake and must succeed before grab or click, because
 * it sizes the frame buffer from the server's reply. grab asks for the whole screen, skips bell
 * and clipboard messages, copies raw rectangles into that buffer and returns a copy; click sends
 * pointer events. All traffic goes through readExactly and write, which block for at most ten
 * seconds per wait and report any failure as false.
 */
#include "VncScreen.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QThread>
#include <QtEndian>

#include <cstring>

namespace startuptest {

namespace {

constexpr int ioTimeoutMs = 10000;

// Client-to-server message types and the one encoding used.
constexpr quint8 setPixelFormat = 0;
constexpr quint8 setEncodings = 2;
constexpr quint8 framebufferUpdateRequest = 3;
constexpr quint8 pointerEvent = 5;
constexpr qint32 rawEncoding = 0;

// Server-to-client message types.
constexpr quint8 framebufferUpdate = 0;
constexpr quint8 bell = 2;
constexpr quint8 serverCutText = 3;

// RFB sends every multi-byte field in network byte order, so these helpers write and read
// big-endian values.
void putU16(QByteArray &bytes, quint16 value)
{
    char buffer[2];
    qToBigEndian(value, buffer);
    bytes.append(buffer, 2);
}

void putU32(QByteArray &bytes, quint32 value)
{
    char buffer[4];
    qToBigEndian(value, buffer);
    bytes.append(buffer, 4);
}

quint16 u16(const char *data)
{
    return qFromBigEndian<quint16>(data);
}

quint32 u32(const char *data)
{
    return qFromBigEndian<quint32>(data);
}

} // namespace

bool VncScreen::connect(quint16 port, std::chrono::milliseconds within)
{
    const QDeadlineTimer deadline(within);
    for (;;) {
        // Aborting first drops any half-open earlier attempt, so each pass starts from an
        // unconnected socket. Each attempt waits up to 1 s, and the deadline is checked only after
        // a failure, so at least one attempt is made even when within is zero.
        _socket.abort();
        _socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        if (_socket.waitForConnected(1000))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }

    char version[12];
    // The server's 12-byte version line only has to start with RFB 003.; the reply then fixes the
    // protocol at 3.3, whose security answer is a single 32-bit word.
    if (!readExactly(version, sizeof version) || std::memcmp(version, "RFB 003.", 8) != 0)
        return false;
    if (!write(QByteArrayLiteral("RFB 003.003\n")))
        return false;
    char security[4];
    if (!readExactly(security, sizeof security) || u32(security) != 1) // 1: none
        return false;
    if (!write(QByteArray(1, '\1'))) // shared
        return false;

    // ServerInit gives the width at byte 0 and the height at byte 2, then a 16-byte pixel format
    // that the client overrides below, then the name length at byte 20 and the name, which is read
    // only to drain it.
    char init[24];
    if (!readExactly(init, sizeof init))
        return false;
    const int width = u16(init);
    const int height = u16(init + 2);
    QByteArray name(qsizetype(u32(init + 20)), '\0');
    if (!readExactly(name.data(), name.size()))
        return false;

    // 32 bits per pixel, little-endian 0x00RRGGBB: QImage's RGB32 in memory.
    QByteArray format;
    // SetPixelFormat is 20 bytes: the type and 3 padding bytes, then 32 bits per pixel, depth 24,
    // little-endian and true colour. Next come maxima of 255, red, green and blue shifts of 16, 8
    // and 0, and 3 more padding bytes. It goes out in one write together with a SetEncodings
    // message that lists only raw.
    format.append(char(setPixelFormat)).append(3, '\0');
    format.append(char(32)).append(char(24)).append(char(0)).append(char(1));
    putU16(format, 255);
    putU16(format, 255);
    putU16(format, 255);
    format.append(char(16)).append(char(8)).append(char(0)).append(3, '\0');
    QByteArray encodings;
    encodings.append(char(setEncodings)).append('\0');
    putU16(encodings, 1);
    putU32(encodings, quint32(rawEncoding));
    if (!write(format + encodings))
        return false;

    // The frame starts black and changes only where rectangles arrive, so any area the server
    // never sends stays black.
    _frame = QImage(width, height, QImage::Format_RGB32);
    _frame.fill(Qt::black);
    return true;
}

std::optional<QImage> VncScreen::grab()
{
    QByteArray request;
    request.append(char(framebufferUpdateRequest)).append('\0'); // the whole frame, not only changes
    putU16(request, 0);
    putU16(request, 0);
    putU16(request, quint16(_frame.width()));
    putU16(request, quint16(_frame.height()));
    if (!write(request))
        return std::nullopt;

    for (;;) {
        char type = 0;
        if (!readExactly(&type, 1))
            return std::nullopt;
        if (quint8(type) == framebufferUpdate)
            break;
        if (!skipServerMessage(quint8(type)))
            return std::nullopt;
    }
    char header[3];
    if (!readExactly(header, sizeof header))
        return std::nullopt;
    // The header holds one padding byte and a 16-bit rectangle count; with zero rectangles the
    // frame comes back unchanged.
    const int rectangles = u16(header + 1);
    for (int i = 0; i < rectangles; ++i) {
        char rect[12];
        if (!readExactly(rect, sizeof rect))
            return std::nullopt;
        const int x = u16(rect);
        const int y = u16(rect + 2);
        const int w = u16(rect + 4);
        const int h = u16(rect + 6);
        // Any encoding other than raw, or a rectangle reaching past the frame, ends the grab,
        // because its pixels could then not be sized or placed.
        if (qint32(u32(rect + 8)) != rawEncoding || x + w > _frame.width() || y + h > _frame.height())
            return std::nullopt;
        QByteArray pixels(qsizetype(w) * h * 4, '\0');
        if (!readExactly(pixels.data(), pixels.size()))
            return std::nullopt;
        for (int row = 0; row < h; ++row)
            std::memcpy(_frame.scanLine(y + row) + qsizetype(x) * 4, pixels.constData() + qsizetype(row) * w * 4,
                        size_t(w) * 4);
    }
    return _frame.copy();
}

bool VncScreen::click(QPoint at)
{
    QByteArray events;
    // A button mask of 0 moves the pointer, 1 presses the left button and 0 releases it. That
    // makes three 6-byte events, 18 bytes sent in one write.
    for (const quint8 buttons : {0, 1, 0}) {
        events.append(char(pointerEvent)).append(char(buttons));
        putU16(events, quint16(at.x()));
        putU16(events, quint16(at.y()));
    }
    return write(events);
}

bool VncScreen::skipServerMessage(quint8 type)
{
    switch (type) {
    case bell:
        return true;
    // ServerCutText has 3 padding bytes and a 32-bit length before the text, which is read and
    // dropped.
    case serverCutText: {
        char header[7];
        if (!readExactly(header, sizeof header))
            return false;
        QByteArray text(qsizetype(u32(header + 3)), '\0');
        return readExactly(text.data(), text.size());
    }
    default:
        return false; // nothing else is expected with true colour and raw pixels
    }
}

bool VncScreen::readExactly(char *data, qint64 count)
{
    qint64 done = 0;
    while (done < count) {
        // It waits only when nothing is buffered, and the ten-second limit applies to each wait,
        // not to the whole read. A count of zero returns true at once, as happens for an empty
        // desktop name.
        if (_socket.bytesAvailable() == 0 && !_socket.waitForReadyRead(ioTimeoutMs))
            return false;
        const qint64 got = _socket.read(data + done, count - done);
        if (got < 0)
            return false;
        done += got;
    }
    return true;
}

bool VncScreen::write(const QByteArray &bytes)
{
    // A short write fails at once; otherwise it waits until the socket's buffer has been flushed.
    if (_socket.write(bytes) != bytes.size())
        return false;
    while (_socket.bytesToWrite() > 0) {
        if (!_socket.waitForBytesWritten(ioTimeoutMs))
            return false;
    }
    return true;
}

} // namespace startuptest
