/*
 * Appends analytics as JSON lines to a private file in the data home: each event or screen view
 * becomes one compact object stamped with the UTC time. Nothing is written while collection is
 * disabled or when no file path is known.
 */
#include "platform/plugins/analytics/LinuxAnalytics.h"

#include "platform/plugins/app_group_directory/LinuxAppGroupDirectory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::plugins {

namespace {

// Creates each missing folder of `path` as private to this user.
bool makePrivateFolder(const QString &path)
{
    // Climbs to the first folder that exists, then creates the missing ones downward with mode
    // 0700; EEXIST counts as success when another process created a folder in between.
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).absolutePath();
    if (parent != path && !makePrivateFolder(parent))
        return false;
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST;
}

} // namespace

// Without a data home the path stays empty, and append then writes nothing.
LinuxAnalytics::LinuxAnalytics()
    : LinuxAnalytics(defaultFilePath().value_or(QString()))
{
}

LinuxAnalytics::LinuxAnalytics(QString filePath)
    : _filePath(std::move(filePath))
{
}

std::optional<QString> LinuxAnalytics::defaultFilePath()
{
    const auto dataHome = LinuxAppGroupDirectory::dataHome();
    if (!dataHome)
        return std::nullopt;
    return *dataHome + QStringLiteral("/Pelzu/analytics.jsonl");
}

void LinuxAnalytics::setAnalyticsCollectionEnabled(bool enabled)
{
    _enabled = enabled;
}

void LinuxAnalytics::recordEvent(const QString &name, const QJsonObject &parameters)
{
    append(QJsonObject{{QStringLiteral("event"), name}, {QStringLiteral("parameters"), parameters}});
}

void LinuxAnalytics::logScreenView(const QString &screenName)
{
    append(QJsonObject{{QStringLiteral("screenView"), screenName}});
}

void LinuxAnalytics::append(QJsonObject line)
{
    if (!_enabled || _filePath.isEmpty())
        return;
    if (!makePrivateFolder(QFileInfo(_filePath).absolutePath()))
        return;
    line.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';

    // O_APPEND keeps each line whole; the mode applies when the file is made.
    const int fd = ::open(QFile::encodeName(_filePath).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // A file that cannot be opened drops the line without reporting it.
    if (fd < 0)
        return;
    const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    Q_UNUSED(written); // a line that does not fit is lost, like any analytics
    ::close(fd);
}

} // namespace platform::plugins
