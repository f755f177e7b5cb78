#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <variant>

namespace platform::plugins::DeepLinkProtocol {

// What a later start of the program sends to the running instance over the socket: one frame, a 32-bit
// big-endian length and that many bytes of UTF-8 link text. The instance answers one byte, `accepted`,
// once it has taken the link, and closes; anything else ends with the connection closed unanswered.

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

struct Invalid
{
    QString reason;
};
// The link a frame's payload holds, or why it is refused (not UTF-8, or refused by refusalOf()).
using Decoded = std::variant<QString, Invalid>;
Decoded decode(QByteArrayView payload);

} // namespace platform::plugins::DeepLinkProtocol
