#pragma once

#include "platform/engine/EncodableValue.h"

#include <QString>

#include <optional>

namespace platform::watchkit {

// The watch's small store of settings: one file under the user's config folder. Values
// are kept in the engine's message codec, so what comes back has exactly the types that
// were stored (an integer id stays an integer, a text stays a text).
class UserDefaults
{
public:
    // `path` is the store's file; standardPath() is the one the watch uses.
    explicit UserDefaults(QString path);

    // $XDG_CONFIG_HOME/Pelzu/watch-defaults (~/.config/... when unset).
    static QString standardPath();

    // Far above a cached list of thousands of devices; a larger file is no store of ours.
    static constexpr qint64 maxFileSize = 4 * 1024 * 1024;

    // None when the key is missing or its stored bytes cannot be read back, and (logged)
    // when the file is not a regular file of at most maxFileSize bytes.
    std::optional<engine::EncodableValue> value(const QString &key) const;
    // Replaces the key's value; false when the file cannot be written (the old one stays).
    // A file value() would not read is first moved aside (".unreadable").
    bool setValue(const QString &key, const engine::EncodableValue &value);

    const QString &path() const { return _path; }

private:
    std::optional<QString> unreadableReason() const;

    QString _path;
};

} // namespace platform::watchkit
