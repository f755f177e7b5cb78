#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <variant>

namespace platform::plugins::DeepLinkProtocol {

// What a later start of the program sends to the running instance over the socket: one frame, a 32-bit
// big-endian length and that many bytes of UTF-8 link text. A start without a link sends an empty frame
// instead: the running instance is to show its window. The instance answers one byte, `accepted`, once
// it has taken the request, and closes; anything else ends with the connection closed unanswered.

// The socket is <name>.sock and its lock <name>.lock in the runtime folder.
inline constexpr auto serverName = "deep-links";
inline constexpr auto socketName = "deep-links.sock";
inline constexpr char accepted = '\x01';
inline constexpr qsizetype headerBytes = 4;
// Links are a few dozen bytes; nothing near this is legitimate.
inline constexpr qsizetype maxLinkBytes = 4096;

// Why `link` may be neither handed over nor acted on: empty, longer than maxLinkBytes in UTF-8, of
// another scheme than "pelzu" (the only one the desktop hands us), or holding a control character.
// None when it may.
std::optional<QString> refusalOf(const QString &link);

// The frame for `link`; none for a link that refusalOf() refuses.
std::optional<QByteArray> encode(const QString &link);

// The frame of a start without a link.
QByteArray encodeShowWindow();

// A start without a link: the running instance brings its window to the front.
struct ShowWindow
{
};
struct Invalid
{
    QString reason;
};
// The link a frame's payload holds, the request to show the window (an empty payload), or why it is
// refused (not UTF-8, or refused by refusalOf()).
using Decoded = std::variant<QString, ShowWindow, Invalid>;
Decoded decode(QByteArrayView payload);

} // namespace platform::plugins::DeepLinkProtocol
