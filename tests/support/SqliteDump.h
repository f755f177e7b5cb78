#pragma once

// Query results as plain text, for comparing stored rows in tests.

#include "helpers/sqlite.helper.h"

#include <QString>

#include <string>
#include <variant>
#include <vector>

namespace testsupport {

// 'text', integers bare, real:<value>, blob:<hex>, NULL.
inline std::string sqliteValueText(const app::sqlite::Value &value)
{
    if (std::holds_alternative<std::monostate>(value))
        return "NULL";
    if (const auto *integer = std::get_if<qint64>(&value))
        return std::to_string(*integer);
    if (const auto *real = std::get_if<double>(&value))
        return "real:" + std::to_string(*real);
    if (const auto *string = std::get_if<QString>(&value))
        return "'" + string->toStdString() + "'";
    return "blob:" + std::get<QByteArray>(value).toHex().toStdString();
}

// Every row of a query, one "a|b|NULL" text per row.
inline std::vector<std::string> dumpRows(app::sqlite::Database &db, const QString &sql)
{
    std::vector<std::string> rows;
    for (const auto &row : db.query(sql)) {
        std::string line;
        for (qsizetype i = 0; i < row.size(); ++i)
            line += (i ? "|" : "") + sqliteValueText(row.at(i));
        rows.push_back(line);
    }
    return rows;
}

} // namespace testsupport
