/*
 * Names the deep-link socket folder and checks it for the sending side. lstat() is used so that a
 * symbolic link is seen as itself rather than followed.
 */
#include "platform/plugins/deep_links/DeepLinkSocketFolder.h"

#include "platform/posix/RuntimeFolder.h"
#include "platform/posix/SystemError.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::plugins {

QString DeepLinkSocketFolder::defaultPath()
{
    return posix::runtimeFolderPath();
}

bool DeepLinkSocketFolder::isUsable(const QString &path, QString *error)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        if (error)
            *error = errno == ENOENT ? QString() : QStringLiteral("%1: %2").arg(path, posix::systemError(errno));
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

} // namespace platform::plugins
