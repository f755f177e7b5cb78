#pragma once

#include "helpers/sqlite-value.helper.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

// A thin owner of libsqlite3 handles: connections close and statements finalize
// themselves, and every failure becomes an exception that carries SQLite's code
// and message.
namespace app::sqlite {

class Error : public std::runtime_error
{
public:
    Error(int code, const QString &message);

    // SQLite's extended result code (SQLITE_BUSY, SQLITE_CONSTRAINT_UNIQUE, ...).
    int code() const noexcept { return _code; }
    // The primary result code, without the extended part.
    int primaryCode() const noexcept { return _code & 0xff; }
    const QString &message() const noexcept { return _message; }

private:
    int _code;
    QString _message;
};

// One result row; columns can be read by position or by name.
class Row
{
public:
    Row(std::shared_ptr<const QStringList> columns, QList<Value> values);

    qsizetype size() const noexcept { return _values.size(); }
    const QStringList &columns() const noexcept { return *_columns; }
    const QList<Value> &values() const noexcept { return _values; }
    const Value &at(qsizetype column) const { return _values.at(column); }
    // The value of the first column with that name (names compare without case,
    // as SQLite does); throws when the row has no such column.
    const Value &value(const QString &column) const;

private:
    std::shared_ptr<const QStringList> _columns;
    QList<Value> _values;
};

class Statement
{
public:
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    // Binds the parameter at `index`, counted from 1.
    void bind(int index, const Value &value);
    // Binds every parameter in order; the count must match.
    void bindAll(const QList<Value> &values);

    // True when a row is ready, false at the end; throws on an error.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    Value column(int column) const;

    // Typed reads of the current row by position, without a Value in between:
    // what long lists are read with.
    enum class Type { Integer, Float, Text, Blob, Null };
    Type columnType(int column) const;
    qint64 integer(int column) const;
    QString text(int column) const;
    // The column's UTF-8 bytes, valid until the next step() or reset().
    QByteArrayView utf8(int column) const;
    // The current row with its column names.
    Row row();

    sqlite3_stmt *handle() const noexcept { return _statement; }

private:
    friend class Database;
    Statement(sqlite3 *connection, sqlite3_stmt *statement);

    sqlite3 *_connection = nullptr;
    sqlite3_stmt *_statement = nullptr;
    std::shared_ptr<const QStringList> _columns;
};

class Database
{
public:
    enum class OpenMode {
        Create,  // read-write, creating the file when missing
        Existing // read-write, failing when the file is missing
    };

    static Database open(const QString &path, OpenMode mode = OpenMode::Create);

    Database(Database &&other) noexcept;
    Database &operator=(Database &&other) noexcept;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;
    ~Database();

    // Prepares exactly one statement.
    Statement prepare(const QString &sql);
    // Runs one statement with its arguments to the end, discarding any rows.
    void execute(const QString &sql, const QList<Value> &arguments = {});
    // Runs one statement with its arguments and returns every row.
    QList<Row> query(const QString &sql, const QList<Value> &arguments = {});

    qint64 lastInsertRowId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    qint64 changes() const;

    // How long a statement waits for another connection's lock before failing
    // with SQLITE_BUSY.
    void setBusyTimeout(std::chrono::milliseconds timeout);

    int userVersion();
    void setUserVersion(int version);

    // Copies the whole database into `target` with SQLite's backup interface,
    // which reads committed pages only (a hot journal is rolled back first and
    // rows still in a write-ahead log are included) and writes them in one
    // transaction of `target`.
    void backupTo(Database &target);

    const QString &path() const noexcept { return _path; }
    sqlite3 *handle() const noexcept { return _connection; }

private:
    Database(sqlite3 *connection, QString path);

    sqlite3 *_connection = nullptr;
    QString _path;
};

// Rolls back on destruction unless committed.
class Transaction
{
public:
    enum class Mode { Deferred, Immediate, Exclusive };

    explicit Transaction(Database &database, Mode mode = Mode::Deferred);
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    ~Transaction();

    void commit();

private:
    Database &_database;
    bool _open = true;
};

} // namespace app::sqlite
