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

inline constexpr auto socketName = "deep-links.sock";
// Held (flock) by the instance that serves the folder.
inline constexpr auto lockName = "deep-links.lock";
inline constexpr char accepted = '\x01';
inline constexpr qsizetype headerBytes = 4;
// Links are a few dozen bytes; nothing near this is legitimate.
inline constexpr qsizetype maxLinkBytes = 4096;

// The frame for `link`; none for an empty link or one over maxLinkBytes.
std::optional<QByteArray> encode(const QString &link);

struct NeedMore
{
};
struct Invalid
{
    QString reason;
};
// What the bytes received so far amount to: a link, not yet a whole frame, or a frame to refuse (too
// long, empty, not UTF-8, or followed by more bytes).
using Parsed = std::variant<QString, NeedMore, Invalid>;
Parsed parse(QByteArrayView received);

} // namespace platform::plugins::DeepLinkProtocol
