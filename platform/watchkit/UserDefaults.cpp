#include "platform/watchkit/UserDefaults.h"

#include "platform/engine/StandardMessageCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace platform::watchkit {

UserDefaults::UserDefaults(QString path)
    : _path(std::move(path))
{
}

QString UserDefaults::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Pelzu/watch-defaults");
}

std::optional<engine::EncodableValue> UserDefaults::value(const QString &key) const
{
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
    QSettings settings(_path, QSettings::IniFormat);
    // Stored as the codec's bytes: QSettings alone would read numbers back as text.
    settings.setValue(key, engine::StandardMessageCodec::encode(value));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace platform::watchkit
