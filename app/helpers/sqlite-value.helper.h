#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

namespace app::sqlite {

// A value as SQLite stores it; std::monostate is NULL. Kept apart from the handles of
// sqlite.helper.h so that model types can name stored values without the data layer.
using Value = std::variant<std::monostate, qint64, double, QString, QByteArray>;

} // namespace app::sqlite
