#include "RuntimeDirectory.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::watchconnectivity {

namespace {

constexpr auto folderName = "pelzu";
constexpr mode_t privateFolderMode = 0700;

SessionError setupError(const QString &path, const QString &what)
{
    return {SessionErrorCode::SetupFailed, QStringLiteral("%1: %2").arg(path, what)};
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

QString RuntimeDirectory::defaultPath()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return base + QLatin1Char('/') + QLatin1String(folderName);
}

std::optional<SessionError> RuntimeDirectory::secure(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), privateFolderMode) != 0 && errno != EEXIST)
        return setupError(path, QStringLiteral("cannot create folder: ") + systemError());

    // Checked and fixed through one descriptor, so a swap of the path between the
    // check and the chmod cannot redirect the change.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return setupError(path, QStringLiteral("not a folder: ") + systemError());

    std::optional<SessionError> failure;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        failure = setupError(path, QStringLiteral("cannot inspect folder: ") + systemError());
    else if (st.st_uid != ::geteuid())
        failure = setupError(path, QStringLiteral("folder belongs to another user"));
    else if ((st.st_mode & 07777) != privateFolderMode && ::fchmod(fd, privateFolderMode) != 0)
        failure = setupError(path, QStringLiteral("cannot make folder private: ") + systemError());
    ::close(fd);
    return failure;
}

} // namespace platform::watchconnectivity
