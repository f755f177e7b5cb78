#include "platform/plugins/deep_links/DeepLinkSocketFolder.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::plugins {

namespace {

constexpr auto folderName = "pelzu";
constexpr mode_t privateFolderMode = 0700;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

DeepLinkError unsafe(const QString &path, const QString &what)
{
    return {DeepLinkError::Code::UnsafeFolder, QStringLiteral("%1: %2").arg(path, what)};
}

} // namespace

QString DeepLinkSocketFolder::defaultPath()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return base + QLatin1Char('/') + QLatin1String(folderName);
}

std::optional<DeepLinkError> DeepLinkSocketFolder::secure(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), privateFolderMode) != 0 && errno != EEXIST)
        return DeepLinkError{DeepLinkError::Code::SocketFailed,
                             QStringLiteral("%1: cannot create folder: %2").arg(path, systemError())};

    // Checked and narrowed through one descriptor, so swapping the path in between cannot redirect the chmod.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return unsafe(path, QStringLiteral("not a folder: ") + systemError());

    std::optional<DeepLinkError> failure;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        failure = unsafe(path, QStringLiteral("cannot inspect folder: ") + systemError());
    else if (st.st_uid != ::geteuid())
        failure = unsafe(path, QStringLiteral("folder belongs to another user"));
    else if ((st.st_mode & 07777) != privateFolderMode && ::fchmod(fd, privateFolderMode) != 0)
        failure = unsafe(path, QStringLiteral("cannot make folder private: ") + systemError());
    ::close(fd);
    return failure;
}

bool DeepLinkSocketFolder::isUsable(const QString &path, QString *error)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        if (error)
            *error = errno == ENOENT ? QString() : QStringLiteral("%1: %2").arg(path, systemError());
        return false;
    }
    QString problem;
    if (S_ISLNK(st.st_mode))
        problem = QStringLiteral("is a symbolic link");
    else if (!S_ISDIR(st.st_mode))
        problem = QStringLiteral("not a folder");
    else if (st.st_uid != ::geteuid())
        problem = QStringLiteral("folder belongs to another user");
    if (problem.isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, problem);
    return false;
}

bool DeepLinkSocketFolder::peerIsSameUser(qintptr fd)
{
    if (fd < 0)
        return false;
    struct ucred credentials
    {
    };
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return false;
    return credentials.uid == ::geteuid();
}

} // namespace platform::plugins
