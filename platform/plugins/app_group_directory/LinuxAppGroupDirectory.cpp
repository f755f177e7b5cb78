#include "platform/plugins/app_group_directory/LinuxAppGroupDirectory.h"

#include <QDir>
#include <QFileInfo>

namespace platform::plugins {

namespace {

std::optional<QString> fromEnvironment(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(QFileInfo(value).absoluteFilePath());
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
