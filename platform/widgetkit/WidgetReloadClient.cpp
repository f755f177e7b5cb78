#include "platform/widgetkit/WidgetReloadClient.h"

#include "platform/posix/PeerCredentials.h"
#include "platform/posix/SystemError.h"
#include "platform/posix/UniqueFd.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

namespace platform::widgetkit {

namespace {

WidgetReloadError failure(WidgetReloadError::Kind kind, const QString &what)
{
    return {kind, what};
}

} // namespace

WidgetReloadClient::WidgetReloadClient(QString directory)
    : _directory(std::move(directory))
{
}

std::optional<WidgetReloadError> WidgetReloadClient::reloadAllControls() const
{
    return send(WidgetHostMessage::reloadAllControls);
}

std::optional<WidgetReloadError> WidgetReloadClient::reloadAllTimelines() const
{
    return send(WidgetHostMessage::reloadAllTimelines);
}

std::optional<WidgetReloadError> WidgetReloadClient::send(WidgetHostMessage message) const
{
    using Kind = WidgetReloadError::Kind;
    const QByteArray path = QFile::encodeName(WidgetHostSocket::path(_directory));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return failure(Kind::noWidgetHost, QStringLiteral("socket path too long: ") + QFile::decodeName(path));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

    // Non-blocking: a host too busy to take the connection loses the request
    // rather than stalling the caller.
    const posix::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0)
        return failure(Kind::sendFailed, QStringLiteral("socket: ") + posix::systemError(errno));
    if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return failure(Kind::noWidgetHost, QFile::decodeName(path) + QStringLiteral(": ") + posix::systemError(errno));

    // Only a widget host of this user hears what this user's programs do.
    if (!posix::peerIsSameUser(socket.get()))
        return failure(Kind::foreignPeer, QFile::decodeName(path) + QStringLiteral(" belongs to another user"));

    const QByteArray frame = encode(message);
    const ssize_t sent = ::send(socket.get(), frame.constData(), size_t(frame.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0)
        return failure(Kind::sendFailed, QStringLiteral("send: ") + posix::systemError(errno));
    if (sent != frame.size())
        return failure(Kind::sendFailed, QStringLiteral("short send"));
    return std::nullopt;
}

} // namespace platform::widgetkit
