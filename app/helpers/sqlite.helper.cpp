/*
 * Wraps the SQLite C API in owning C++ types. Database owns a connection opened with extended
 * result codes, and prepare yields a Statement that finalizes itself. execute and query bind
 * arguments and step to the end, with query collecting a Row for each result. Transaction runs
 * BEGIN when built and ROLLBACK when destroyed unless commit succeeded. Failures become Error
 * through fail, carrying SQLite's code and message.
 */
#include "helpers/sqlite.helper.h"

#include <sqlite3.h>

#include <limits>
#include <utility>

namespace app::sqlite {

namespace {

// The connection's message is used only when its last extended code equals `code`; otherwise the
// generic text for `code` is used, so a stale message from an earlier failure is never attached.
[[noreturn]] void fail(sqlite3 *connection, int code)
{
    // The connection's message belongs to this failure only when its code is this one.
    const bool own = connection && sqlite3_extended_errcode(connection) == code;
    throw Error(code, QString::fromUtf8(own ? sqlite3_errmsg(connection) : sqlite3_errstr(code)));
}

} // namespace

Error::Error(int code, const QString &message)
    : std::runtime_error(message.toStdString())
    , _code(code)
    , _message(message)
{
}

Row::Row(std::shared_ptr<const QStringList> columns, QList<Value> values)
    : _columns(std::move(columns))
    , _values(std::move(values))
{
}

// An exact, case-sensitive match comes first; only if it misses is a case-insensitive scan made,
// so "ID" finds "id". The size checks keep a name list longer than the values from reading past
// the row.
const Value &Row::value(const QString &column) const
{
    const qsizetype index = _columns->indexOf(column, 0);
    if (index >= 0 && index < _values.size())
        return _values.at(index);
    for (qsizetype i = 0; i < _columns->size() && i < _values.size(); ++i) {
        if (_columns->at(i).compare(column, Qt::CaseInsensitive) == 0)
            return _values.at(i);
    }
    throw Error(SQLITE_RANGE, QStringLiteral("no column named %1").arg(column));
}

Statement::Statement(sqlite3 *connection, sqlite3_stmt *statement)
    : _connection(connection)
    , _statement(statement)
{
}

// The source is left with null handles, so its destructor finalizes nothing.
Statement::Statement(Statement &&other) noexcept
    : _connection(std::exchange(other._connection, nullptr))
    , _statement(std::exchange(other._statement, nullptr))
    , _columns(std::move(other._columns))
{
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        // This object's own handle is finalized before it takes the other's, so it is not leaked.
        sqlite3_finalize(_statement);
        _connection = std::exchange(other._connection, nullptr);
        _statement = std::exchange(other._statement, nullptr);
        _columns = std::move(other._columns);
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(_statement);
}

void Statement::bind(int index, const Value &value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `utf8` is destroyed at
    // the end of its branch.
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(value)) {
        rc = sqlite3_bind_null(_statement, index);
    } else if (const auto *integer = std::get_if<qint64>(&value)) {
        rc = sqlite3_bind_int64(_statement, index, *integer);
    } else if (const auto *real = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(_statement, index, *real);
    } else if (const auto *text = std::get_if<QString>(&value)) {
        const QByteArray utf8 = text->toUtf8();
        rc = sqlite3_bind_text64(_statement, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    } else if (const auto *bytes = std::get_if<QByteArray>(&value)) {
        rc =
            sqlite3_bind_blob64(_statement, index, bytes->constData(), sqlite3_uint64(bytes->size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        fail(_connection, rc);
}

void Statement::bindAll(const QList<Value> &values)
{
    // Example: "WHERE id = ? AND name = ?" expects 2, so passing one value throws SQLITE_RANGE
    // before anything is bound. Position i binds to index i + 1.
    const int expected = sqlite3_bind_parameter_count(_statement);
    if (values.size() != expected)
        throw Error(SQLITE_RANGE,
                    QStringLiteral("statement takes %1 arguments, %2 given").arg(expected).arg(values.size()));
    for (int i = 0; i < expected; ++i)
        bind(i + 1, values.at(i));
}

// Every result other than ROW or DONE is thrown through fail, which is what lets the function end
// without a return.
bool Statement::step()
{
    const int rc = sqlite3_step(_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(_connection, rc);
}

// Bindings are cleared too, so parameters not bound again read as NULL on the next run. The cached
// column names are kept.
void Statement::reset()
{
    sqlite3_reset(_statement);
    sqlite3_clear_bindings(_statement);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(_statement);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(_statement, column));
}

// The type is taken per row from the stored value, so one column can yield different Value
// alternatives on different rows.
Value Statement::column(int column) const
{
    switch (sqlite3_column_type(_statement, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(_statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(_statement, column);
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(_statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(_statement, column));
    }
    case SQLITE_BLOB: {
        // For zero bytes the pointer may be null; the size of 0 keeps QByteArray from reading it.
        const auto *data = static_cast<const char *>(sqlite3_column_blob(_statement, column));
        return QByteArray(data, sqlite3_column_bytes(_statement, column));
    }
    default:
        return std::monostate{};
    }
}

Statement::Type Statement::columnType(int column) const
{
    switch (sqlite3_column_type(_statement, column)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Float;
    case SQLITE_TEXT:
        return Type::Text;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Null;
    }
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(_statement, column);
}

QString Statement::text(int column) const
{
    return QString::fromUtf8(utf8(column));
}

QByteArrayView Statement::utf8(int column) const
{
    // The text first, then its length: that order keeps SQLite from converting twice.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(_statement, column));
    return QByteArrayView(text, sqlite3_column_bytes(_statement, column));
}

// Column names are read once, on the first call, and that one list is shared by every later Row of
// this statement.
Row Statement::row()
{
    const int count = columnCount();
    if (!_columns) {
        QStringList names;
        names.reserve(count);
        for (int i = 0; i < count; ++i)
            names.append(columnName(i));
        _columns = std::make_shared<const QStringList>(std::move(names));
    }
    QList<Value> values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(column(i));
    return Row(_columns, std::move(values));
}

Database::Database(sqlite3 *connection, QString path)
    : _connection(connection)
    , _path(std::move(path))
{
}

// CREATE is added only in Create mode. Extended result codes are switched on, so later errors
// carry the full extended code.
Database Database::open(const QString &path, OpenMode mode)
{
    sqlite3 *connection = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (mode == OpenMode::Create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &connection, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite hands out a connection even when opening fails; it holds the message.
        const QString message =
            connection ? QString::fromUtf8(sqlite3_errmsg(connection)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(connection);
        throw Error(rc, QStringLiteral("%1: %2").arg(message, path));
    }
    sqlite3_extended_result_codes(connection, 1);
    return Database(connection, path);
}

Database::Database(Database &&other) noexcept
    : _connection(std::exchange(other._connection, nullptr))
    , _path(std::move(other._path))
{
}

Database &Database::operator=(Database &&other) noexcept
{
    if (this != &other) {
        sqlite3_close_v2(_connection);
        _connection = std::exchange(other._connection, nullptr);
        _path = std::move(other._path);
    }
    return *this;
}

Database::~Database()
{
    // close_v2 defers the close until the last statement is finalized.
    sqlite3_close_v2(_connection);
}

// Only the first statement is compiled, and `tail` points just past it. Any text after it other
// than whitespace or semicolons throws: "SELECT 1;\n" passes, while "SELECT 1; SELECT 2" and a
// trailing SQL comment both throw. SQL with no statement at all gives a null handle and throws
// SQLITE_MISUSE.
Statement Database::prepare(const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(_connection, utf8.constData(), int(utf8.size()), &statement, &tail);
    if (rc != SQLITE_OK)
        fail(_connection, rc);
    // Wrapped before the checks below so the compiled statement is finalized when one of them
    // throws.
    Statement prepared(_connection, statement);
    if (!statement)
        throw Error(SQLITE_MISUSE, QStringLiteral("no statement in: %1").arg(sql));
    for (; tail && *tail; ++tail) {
        if (*tail != ' ' && *tail != '\t' && *tail != '\n' && *tail != '\r' && *tail != ';')
            throw Error(SQLITE_MISUSE, QStringLiteral("more than one statement in: %1").arg(sql));
    }
    return prepared;
}

// Stepping runs until DONE, so a statement that returns rows still runs to completion, with the
// rows dropped.
void Database::execute(const QString &sql, const QList<Value> &arguments)
{
    Statement statement = prepare(sql);
    statement.bindAll(arguments);
    while (statement.step()) {
    }
}

QList<Row> Database::query(const QString &sql, const QList<Value> &arguments)
{
    Statement statement = prepare(sql);
    statement.bindAll(arguments);
    QList<Row> rows;
    while (statement.step())
        rows.append(statement.row());
    return rows;
}

// Both report the connection's most recent statement, so read them right after the statement they
// belong to.
qint64 Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(_connection);
}

qint64 Database::changes() const
{
    return sqlite3_changes64(_connection);
}

void Database::setBusyTimeout(std::chrono::milliseconds timeout)
{
    // Clamped to int, the type sqlite3_busy_timeout takes. For example, 2000 ms passes unchanged,
    // and anything above INT_MAX ms becomes INT_MAX.
    const auto ms = std::min<std::chrono::milliseconds::rep>(timeout.count(), std::numeric_limits<int>::max());
    sqlite3_busy_timeout(_connection, int(ms));
}

int Database::userVersion()
{
    Statement statement = prepare(QStringLiteral("PRAGMA user_version"));
    return statement.step() ? sqlite3_column_int(statement.handle(), 0) : 0;
}

void Database::setUserVersion(int version)
{
    // PRAGMA takes no bound parameters; the number is formatted here, never taken from text.
    execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// All pages are copied in one step (-1). finish runs whatever the step returned, so the backup
// object is always released; the step's failure is reported first, then finish's. A failed init
// leaves its error on the target, which is where the code is read from.
void Database::backupTo(Database &target)
{
    sqlite3_backup *backup = sqlite3_backup_init(target._connection, "main", _connection, "main");
    if (!backup)
        fail(target._connection, sqlite3_extended_errcode(target._connection));
    const int stepped = sqlite3_backup_step(backup, -1);
    // Finishing leaves the step's failure, if any, on the target connection.
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE)
        fail(target._connection, stepped);
    if (finished != SQLITE_OK)
        fail(target._connection, finished);
}

// A failing BEGIN throws from the constructor, so no destructor runs and no rollback is tried.
Transaction::Transaction(Database &database, Mode mode)
    : _database(database)
{
    switch (mode) {
    case Mode::Deferred:
        _database.execute(QStringLiteral("BEGIN DEFERRED"));
        break;
    case Mode::Immediate:
        _database.execute(QStringLiteral("BEGIN IMMEDIATE"));
        break;
    case Mode::Exclusive:
        _database.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        break;
    }
}

// The rollback runs only when uncommitted and when SQLite still reports an open transaction, since
// some errors end it on their own. sqlite3_exec is called directly, with its result ignored, so
// the destructor never throws.
Transaction::~Transaction()
{
    if (_open && sqlite3_get_autocommit(_database.handle()) == 0)
        sqlite3_exec(_database.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

// If COMMIT throws, _open stays true and the destructor still rolls back.
void Transaction::commit()
{
    _database.execute(QStringLiteral("COMMIT"));
    _open = false;
}

} // namespace app::sqlite
