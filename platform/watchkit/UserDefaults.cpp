#include "platform/watchkit/UserDefaults.h"

#include "platform/engine/StandardMessageCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

namespace platform::watchkit {

namespace {
Q_LOGGING_CATEGORY(lcUserDefaults, "pelzu.watchkit.defaults")
}

UserDefaults::UserDefaults(QString path)
    : _path(std::move(path))
{
}

QString UserDefaults::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Pelzu/watch-defaults");
}

std::optional<QString> UserDefaults::unreadableReason() const
{
    // stat, not open: opening a FIFO would wait for a writer.
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(_path).constData(), &info) != 0)
        return std::nullopt; // none yet, or not reachable: QSettings finds nothing either
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("not a regular file");
    if (info.st_size > maxFileSize)
        return QStringLiteral("larger than %1 bytes").arg(maxFileSize);
    return std::nullopt;
}

std::optional<engine::EncodableValue> UserDefaults::value(const QString &key) const
{
    if (const auto why = unreadableReason()) {
        qCWarning(lcUserDefaults).noquote() << "not read:" << _path << *why;
        return std::nullopt;
    }
    const QSettings settings(_path, QSettings::IniFormat);
    const QVariant stored = settings.value(key);
    if (!stored.isValid() || stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return engine::StandardMessageCodec::decode(stored.toByteArray());
}

bool UserDefaults::setValue(const QString &key, const engine::EncodableValue &value)
{
    if (!QDir().mkpath(QFileInfo(_path).absolutePath()))
        return false;
    // QSettings reads the file before it writes it: what cannot be read is set aside first.
    if (const auto why = unreadableReason()) {
        const QString aside = _path + QStringLiteral(".unreadable");
        QFile::remove(aside);
        if (!QFile::rename(_path, aside)) {
            qCWarning(lcUserDefaults).noquote() << "not written:" << _path << *why;
            return false;
        }
        qCWarning(lcUserDefaults).noquote() << _path << *why << "- moved to" << aside;
    }
    QSettings settings(_path, QSettings::IniFormat);
    // Stored as the codec's bytes: QSettings alone would read numbers back as text.
    settings.setValue(key, engine::StandardMessageCodec::encode(value));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace platform::watchkit
