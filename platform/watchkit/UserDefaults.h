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

    // None when the key is missing or its stored bytes cannot be read back.
    std::optional<engine::EncodableValue> value(const QString &key) const;
    // Replaces the key's value; false when the file cannot be written (the old one stays).
    bool setValue(const QString &key, const engine::EncodableValue &value);

    const QString &path() const { return _path; }

private:
    QString _path;
};

} // namespace platform::watchkit
