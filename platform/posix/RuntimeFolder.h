#pragma once

#include "platform/posix/SystemError.h"
#include "platform/posix/UniqueFd.h"

#include <QFile>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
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

// $XDG_RUNTIME_DIR/pelzu; without XDG_RUNTIME_DIR, Qt's runtime location plus /pelzu. Holds the
// program's local sockets and the watch's pairing record.
inline QString runtimeFolderPath()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return base + QLatin1String("/pelzu");
}

// Makes `path` a private folder of this user: creates it with mode 0700 when missing, narrows a
// wider mode to 0700, and refuses a symbolic link, a non-folder or a folder owned by another
// user. The parent folder must exist.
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
    return std::nullopt;
}

} // namespace platform::posix
