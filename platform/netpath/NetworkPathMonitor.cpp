#include "platform/netpath/NetworkPathMonitor.h"

#include "platform/netpath/NetlinkPathReader.h"

#include <QDebug>
#include <QSocketNotifier>
#include <QTimer>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform::netpath {

namespace {

constexpr unsigned kChangeGroups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
constexpr std::size_t kDrainBufferBytes = 16 * 1024;

QString systemError(const char *what, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

NetworkPathMonitor::NetworkPathMonitor(QObject *parent)
    : QObject(parent)
{
}

NetworkPathMonitor::~NetworkPathMonitor()
{
    cancel();
}

void NetworkPathMonitor::setPathUpdateHandler(PathUpdateHandler handler)
{
    _pathUpdateHandler = std::move(handler);
}

std::optional<PathMonitorError> NetworkPathMonitor::start()
{
    if (_state != State::idle)
        return PathMonitorError{QStringLiteral("the monitor has already been started")};

    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return PathMonitorError{systemError("netlink socket", errno)};
    sockaddr_nl groups{};
    groups.nl_family = AF_NETLINK;
    groups.nl_groups = kChangeGroups;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&groups), sizeof groups) != 0) {
        const int error = errno;
        ::close(fd);
        return PathMonitorError{systemError("netlink subscription", error)};
    }

    _socket = fd;
    _state = State::watching;
    _notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &NetworkPathMonitor::drainNotifications);
    // Subscribed before the first read, so no change can fall between the two.
    QTimer::singleShot(0, this, [this] {
        if (_state == State::watching)
            refresh();
    });
    return std::nullopt;
}

void NetworkPathMonitor::cancel()
{
    if (_state == State::cancelled)
        return;
    _state = State::cancelled;
    if (_notifier) {
        // The handler may cancel from inside the notifier's own signal.
        _notifier->setEnabled(false);
        _notifier->deleteLater();
        _notifier = nullptr;
    }
    if (_socket >= 0) {
        ::close(_socket);
        _socket = -1;
    }
}

void NetworkPathMonitor::drainNotifications()
{
    // Each message only says that something changed; what changed is read
    // afresh below. A receive queue that overflowed (ENOBUFS) lost some
    // messages, which the fresh read makes up for.
    std::vector<char> buffer(kDrainBufferBytes);
    for (;;) {
        const ssize_t received = ::recv(_socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (received >= 0 || errno == EINTR || errno == ENOBUFS)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            qWarning() << "network path monitor:" << systemError("netlink notification", errno);
        break;
    }
    refresh();
}

void NetworkPathMonitor::refresh()
{
    QString error;
    std::optional<NetworkPath> path = readNetworkPath(&error);
    if (!path) {
        // The next change notification reads again.
        qWarning() << "network path monitor:" << error;
        return;
    }
    if (_currentPath && *_currentPath == *path)
        return;
    _currentPath = std::move(path);
    if (!_pathUpdateHandler)
        return;
    // Copies, so that a handler which replaces itself or deletes the monitor
    // pulls nothing out from under its own call.
    const PathUpdateHandler handler = _pathUpdateHandler;
    const NetworkPath snapshot = *_currentPath;
    handler(snapshot);
}

} // namespace platform::netpath
