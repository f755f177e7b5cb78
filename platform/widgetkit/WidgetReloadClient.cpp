#include "platform/widgetkit/WidgetReloadClient.h"

#include "platform/watchconnectivity/PeerCredentials.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::widgetkit {

namespace {

WidgetReloadError failure(WidgetReloadError::Kind kind, const QString &what)
{
    return {kind, what};
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes the descriptor on every way out.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : _fd(fd)
    {
    }
    ~Descriptor()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return _fd; }

private:
    int _fd;
};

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
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0)
        return failure(Kind::sendFailed, QStringLiteral("socket: ") + systemError(errno));
    if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return failure(Kind::noWidgetHost, QFile::decodeName(path) + QStringLiteral(": ") + systemError(errno));

    // Only a widget host of this user hears what this user's programs do.
    if (!watchconnectivity::peerIsSameUser(socket.get()))
        return failure(Kind::foreignPeer, QFile::decodeName(path) + QStringLiteral(" belongs to another user"));

    const QByteArray line = encode(message);
    const ssize_t sent = ::send(socket.get(), line.constData(), size_t(line.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0)
        return failure(Kind::sendFailed, QStringLiteral("send: ") + systemError(errno));
    if (sent != line.size())
        return failure(Kind::sendFailed, QStringLiteral("short send"));
    return std::nullopt;
}

} // namespace platform::widgetkit
