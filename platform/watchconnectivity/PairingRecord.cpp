/*
 * Creates and checks the pairing record, a short fixed text in a file under the runtime folder.
 * ensure() writes the text to a unique temporary file and renames it into place, so readers see
 * either no record or the whole one. exists() accepts only a regular file, not a symlink, that
 * belongs to the effective user and holds exactly that text.
 */
#include "PairingRecord.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::watchconnectivity {

namespace {

constexpr auto recordName = "watch-pairing";
constexpr char recordContent[] = "pelzu-watch-pairing 1\n";
constexpr qsizetype recordLength = sizeof(recordContent) - 1;

// Loops because write may write fewer bytes than asked for or be interrupted by a signal. EINTR
// retries; any other error fails.
bool writeAll(int fd, const char *data, qsizetype length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, size_t(length));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        length -= written;
    }
    return true;
}

} // namespace

QString PairingRecord::path(const QString &runtimeDirectory)
{
    return runtimeDirectory + QLatin1Char('/') + QLatin1String(recordName);
}

std::optional<SessionError> PairingRecord::ensure(const QString &runtimeDirectory)
{
    // A valid record is left untouched; an invalid one at the path is replaced by the rename
    // below.
    if (exists(runtimeDirectory))
        return std::nullopt;

    const QByteArray target = QFile::encodeName(path(runtimeDirectory));
    QByteArray temporary = target + ".XXXXXX";
    // mkstemp creates the file with mode 0600; the rename makes a half-written record invisible.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return SessionError{SessionErrorCode::SetupFailed, QStringLiteral("cannot write pairing record: ") +
                                                               QString::fromLocal8Bit(std::strerror(errno))};
    const bool written = writeAll(fd, recordContent, recordLength);
    // errno is saved before close, which may overwrite it.
    const int savedErrno = errno;
    ::close(fd);
    if (!written || ::rename(temporary.constData(), target.constData()) != 0) {
        // If the write succeeded, the failure is the rename's errno; otherwise it is the one saved
        // after writing.
        const int failure = written ? errno : savedErrno;
        ::unlink(temporary.constData());
        return SessionError{SessionErrorCode::SetupFailed, QStringLiteral("cannot write pairing record: ") +
                                                               QString::fromLocal8Bit(std::strerror(failure))};
    }
    return std::nullopt;
}

bool PairingRecord::exists(const QString &runtimeDirectory)
{
    const QByteArray target = QFile::encodeName(path(runtimeDirectory));
    // O_NOFOLLOW refuses a symlink at the path, and O_NONBLOCK keeps the open from waiting if the
    // path is a FIFO.
    const int fd = ::open(target.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool valid = false;
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
        // One spare byte lets a longer file be told apart: the record plus one more byte reads
        // recordLength + 1 bytes and is refused.
        char buffer[recordLength + 1] = {};
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        valid = got == recordLength && std::memcmp(buffer, recordContent, size_t(recordLength)) == 0;
    }
    ::close(fd);
    return valid;
}

} // namespace platform::watchconnectivity
