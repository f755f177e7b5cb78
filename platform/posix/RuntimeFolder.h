#pragma once

#include "platform/posix/SystemError.h"
#include "platform/posix/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::posix {

// Why a private folder could not be made safe; `message` starts with the folder's path.
struct PrivateFolderError
{
    enum class Kind {
        CannotCreate, // mkdir failed for another reason than the folder existing
        Unsafe,       // a symbolic link, a non-folder, another user's folder, or one that cannot be narrowed
    };
    Kind kind;
    QString message;
};

// $XDG_RUNTIME_DIR/pelzu. Without an absolute XDG_RUNTIME_DIR, a folder of this user's own in
// the temporary folder (pelzu-<uid>); securePrivateFolder() then makes sure it is ours alone.
// Holds the program's local sockets and the watch's pairing record.
// The temporary folder is $TMPDIR as given (an absolute path), else /tmp. Not QDir::tempPath():
// it resolves the path, and a TMPDIR that names no folder resolves to nothing, which would put
// the runtime folder at the root of the file system.
inline QString runtimeFolderPath()
{
    const QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!base.isEmpty() && QDir::isAbsolutePath(base))
        return QDir::cleanPath(base) + QLatin1String("/pelzu");
    const QString temporary = qEnvironmentVariable("TMPDIR");
    const QString folder =
        !temporary.isEmpty() && QDir::isAbsolutePath(temporary) ? QDir::cleanPath(temporary) : QStringLiteral("/tmp");
    return folder + QStringLiteral("/pelzu-%1").arg(::geteuid());
}

// What makes the open folder `folderFd` unsafe to use, if anything: an entry that another user owns.
inline std::optional<QString> foreignEntry(int folderFd)
{
    const int listFd = ::dup(folderFd);
    DIR *const list = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!list) {
        if (listFd >= 0)
            ::close(listFd);
        return QStringLiteral("cannot list folder: ") + systemError(errno);
    }
    ::rewinddir(list);
    std::optional<QString> foreign;
    while (const dirent *entry = ::readdir(list)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat st
        {
        };
        if (::fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_uid != ::geteuid()) {
            foreign = QFile::decodeName(entry->d_name) + QStringLiteral(" belongs to another user");
            break;
        }
    }
    ::closedir(list);
    return foreign;
}

// Makes `path` a private folder of this user: creates it with mode 0700 when missing, narrows a
// wider mode to 0700, and refuses a symbolic link, a non-folder, a folder owned by another
// user, or one that holds anything of another user's (planted while it was open to others:
// a lock file held by a stranger would pass for a running instance). The parent folder must exist.
inline std::optional<PrivateFolderError> securePrivateFolder(const QString &path)
{
    constexpr mode_t privateFolderMode = 0700;
    const auto problem = [&path](PrivateFolderError::Kind kind, const QString &what) {
        return PrivateFolderError{kind, QStringLiteral("%1: %2").arg(path, what)};
    };
    const auto unsafe = [&problem](const QString &what) { return problem(PrivateFolderError::Kind::Unsafe, what); };

    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), privateFolderMode) != 0 && errno != EEXIST)
        return problem(PrivateFolderError::Kind::CannotCreate,
                       QStringLiteral("cannot create folder: ") + systemError(errno));

    // Checked and narrowed through one descriptor, so a swap of the path between the check
    // and the chmod cannot redirect the change.
    const UniqueFd folder(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0)
        return unsafe(QStringLiteral("not a folder: ") + systemError(errno));

    struct stat st
    {
    };
    if (::fstat(folder.get(), &st) != 0)
        return unsafe(QStringLiteral("cannot inspect folder: ") + systemError(errno));
    if (st.st_uid != ::geteuid())
        return unsafe(QStringLiteral("folder belongs to another user"));
    if ((st.st_mode & 07777) != privateFolderMode && ::fchmod(folder.get(), privateFolderMode) != 0)
        return unsafe(QStringLiteral("cannot make folder private: ") + systemError(errno));
    if (const auto foreign = foreignEntry(folder.get()))
        return unsafe(*foreign);
    return std::nullopt;
}

} // namespace platform::posix
