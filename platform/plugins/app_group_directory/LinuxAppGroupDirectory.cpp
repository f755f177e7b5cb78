#include "platform/plugins/app_group_directory/LinuxAppGroupDirectory.h"

#include <QDir>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

Q_LOGGING_CATEGORY(lcAppGroupDirectory, "pelzu.plugins.app_group_directory", QtInfoMsg)

namespace platform::plugins {

namespace {

// A relative folder would depend on where the program happens to be started, so the
// container (and the database in it) would move with the working folder: such a value is
// refused, as a relative XDG value is, and said so once per value.
std::optional<QString> fromEnvironment(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        return std::nullopt;
    if (!QDir::isAbsolutePath(value)) {
        static QMutex mutex;
        static QSet<QString> told;
        const QMutexLocker lock(&mutex);
        const QString key = QLatin1String(name) + QLatin1Char('=') + value;
        if (!told.contains(key)) {
            told.insert(key);
            qCWarning(lcAppGroupDirectory).noquote().nospace()
                << name << "=" << value << " is ignored: it must be an absolute path; the default folder is used";
        }
        return std::nullopt;
    }
    return QDir::cleanPath(value);
}

} // namespace

std::optional<QString> LinuxAppGroupDirectory::dataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // Relative values are invalid by the XDG rules and are ignored.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        return std::nullopt;
    return QDir::cleanPath(home + QStringLiteral("/.local/share"));
}

std::optional<QString> LinuxAppGroupDirectory::containerDirectory(const QString &groupId) const
{
    if (auto configured = fromEnvironment("PELZU_APP_GROUP_DIR"))
        return configured;
    const auto base = dataHome();
    if (!base)
        return std::nullopt;
    return *base + QLatin1Char('/') + groupId;
}

std::optional<QString> LinuxAppGroupDirectory::documentsDirectory() const
{
    if (auto configured = fromEnvironment("PELZU_DOCUMENTS_DIR"))
        return configured;
    const auto base = dataHome();
    if (!base)
        return std::nullopt;
    return *base + QStringLiteral("/Pelzu/Documents");
}

} // namespace platform::plugins
