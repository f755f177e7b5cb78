/*
 * Hands one frame to the running instance's deep-link socket and waits for its one-byte answer,
 * using blocking POSIX calls. forward() checks and encodes a link, and showRunningInstance() sends
 * the empty frame. Both go through send(), which checks the folder, connects, verifies the peer's
 * user, writes the frame and reads the answer. Each failure becomes an Outcome, with its reason
 * put in the optional error string.
 */
#include "platform/plugins/deep_links/DeepLinkForwarder.h"

#include "platform/plugins/deep_links/DeepLinkProtocol.h"
#include "platform/posix/PeerCredentials.h"
#include "platform/posix/SystemError.h"
#include "platform/posix/UniqueFd.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>

namespace platform::plugins {

namespace protocol = DeepLinkProtocol;

namespace {

using Outcome = DeepLinkForwarder::Outcome;

// Writes the reason only when the caller passed an error string; the outcome defaults to Refused.
Outcome fail(QString *error, const QString &reason, Outcome outcome = Outcome::Refused)
{
    if (error)
        *error = reason;
    return outcome;
}

Outcome noInstance(QString *error)
{
    return fail(error, QStringLiteral("no running instance"), Outcome::NoRunningInstance);
}

} // namespace

bool DeepLinkForwarder::forwardToRunningInstance(const QString &link, QString *error,
                                                 const DeepLinkForwarderOptions &options)
{
    return forward(link, error, options) == Outcome::Taken;
}

DeepLinkForwarder::Outcome DeepLinkForwarder::forward(const QString &link, QString *error,
                                                      const DeepLinkForwarderOptions &options)
{
    // Checking first keeps refusalOf()'s own reason, since encode() alone only reports that there
    // is no frame.
    if (const auto refusal = protocol::refusalOf(link))
        return fail(error, *refusal);
    const auto frame = protocol::encode(link);
    if (!frame)
        return fail(error, QStringLiteral("link cannot be sent"));
    return send(*frame, error, options);
}

DeepLinkForwarder::Outcome DeepLinkForwarder::showRunningInstance(QString *error,
                                                                  const DeepLinkForwarderOptions &options)
{
    return send(protocol::encodeShowWindow(), error, options);
}

DeepLinkForwarder::Outcome DeepLinkForwarder::send(const QByteArray &frame, QString *error,
                                                   const DeepLinkForwarderOptions &options)
{
    QString folderProblem;
    // A missing folder leaves folderProblem empty and means nobody serves; any other problem with
    // the folder is a refusal.
    if (!DeepLinkSocketFolder::isUsable(options.folder, &folderProblem))
        return folderProblem.isEmpty() ? noInstance(error) : fail(error, folderProblem);

    const QByteArray path = QFile::encodeName(options.folder + QLatin1Char('/') + QLatin1String(protocol::socketName));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must keep room for the terminating zero that the zeroed address supplies, so a path
    // filling the whole array is refused.
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return fail(error, QStringLiteral("socket path is too long"));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

    const posix::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return fail(error, QStringLiteral("socket: ") + posix::systemError(errno));
    // On a Unix socket the send time-out bounds connect() as well.
    const auto ms = options.timeout.count();
    // Splits the time-out into seconds and microseconds: 5000 ms gives 5 s and 0 µs, and 1500 ms
    // gives 1 s and 500000 µs.
    const timeval limit{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);

    if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        // No socket file, or a stale one that nobody accepts on, means no instance runs, so this
        // start may serve links itself.
        if (errno == ENOENT || errno == ECONNREFUSED)
            return noInstance(error);
        return fail(error, QStringLiteral("connect: ") + posix::systemError(errno));
    }
    // The peer's user is checked after connecting and before any link bytes are sent.
    if (!posix::peerIsSameUser(socket.get()))
        return fail(error, QStringLiteral("the socket is served by another user"));

    for (qsizetype sent = 0; sent < frame.size();) {
        // Loops because send() may write only part of the frame; MSG_NOSIGNAL turns a closed peer
        // into an error instead of SIGPIPE.
        const ssize_t n = ::send(socket.get(), frame.constData() + sent, size_t(frame.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(error, QStringLiteral("send: ") + posix::systemError(errno));
        sent += n;
    }

    // A refusing server closes without answering, so end of stream (n == 0) and any byte other
    // than accepted both count as a refusal; a time-out shows up as a recv error.
    char answer = 0;
    ssize_t n;
    do {
        n = ::recv(socket.get(), &answer, 1, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return fail(error, QStringLiteral("no answer: ") + posix::systemError(errno));
    if (n == 0 || answer != protocol::accepted)
        return fail(error, QStringLiteral("the running instance refused the request"));
    return Outcome::Taken;
}

} // namespace platform::plugins
