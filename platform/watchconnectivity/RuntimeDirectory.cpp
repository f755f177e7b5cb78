/*
 * Passes the runtime folder's default path and its securing to the posix helpers, and turns a
 * securing problem into a SetupFailed session error.
 */
#include "RuntimeDirectory.h"

#include "platform/posix/RuntimeFolder.h"

namespace platform::watchconnectivity {

QString RuntimeDirectory::defaultPath()
{
    return posix::runtimeFolderPath();
}

std::optional<SessionError> RuntimeDirectory::secure(const QString &path)
{
    if (auto problem = posix::securePrivateFolder(path))
        return SessionError{SessionErrorCode::SetupFailed, problem->message};
    return std::nullopt;
}

} // namespace platform::watchconnectivity
