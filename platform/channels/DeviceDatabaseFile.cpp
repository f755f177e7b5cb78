/*
 * Turns the shared database contract into runtime values: the column names as a list, and the file
 * path under a folder.
 */
#include "platform/channels/DeviceDatabaseFile.h"

#include <QDir>

namespace platform::channels {

QStringList DeviceDatabaseFile::deviceColumns()
{
    QStringList names;
    names.reserve(qsizetype(deviceColumnNames.size()));
    for (const QLatin1StringView name : deviceColumnNames)
        names.append(QString(name));
    return names;
}

QString DeviceDatabaseFile::path(const QString &folder)
{
    // A relative folder is resolved against the current directory, and cleanPath removes "." and
    // ".." parts.
    return QDir::cleanPath(QDir(folder).absoluteFilePath(QString(relativePath)));
}

} // namespace platform::channels
