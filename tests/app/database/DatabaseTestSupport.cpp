#include "DatabaseTestSupport.h"

#include <algorithm>

namespace dbtest {

namespace {

std::string text(const app::sqlite::Value &value)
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

} // namespace

std::vector<std::string> dump(app::sqlite::Database &db, const QString &sql)
{
    std::vector<std::string> rows;
    for (const auto &row : db.query(sql)) {
        std::string line;
        for (qsizetype i = 0; i < row.size(); ++i)
            line += (i ? "|" : "") + text(row.at(i));
        rows.push_back(line);
    }
    return rows;
}

std::vector<std::string> columnsOf(app::sqlite::Database &db, const QString &table)
{
    return dump(
        db, QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info('%1') ORDER BY cid").arg(table));
}

std::vector<std::string> tablesOf(app::sqlite::Database &db)
{
    auto tables = dump(db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'"));
    std::sort(tables.begin(), tables.end());
    return tables;
}

void writeFile(const QString &path, const QStringList &statements, int userVersion)
{
    auto db = app::sqlite::Database::open(path);
    for (const QString &statement : statements)
        db.execute(statement);
    db.setUserVersion(userVersion);
}

} // namespace dbtest
