#include "helpers/database.helper.h"

#include "helpers/database-thread.helper.h"
#include "helpers/sqlite.helper.h"

#include "platform/plugins/app_group_directory/AppGroupDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <system_error>
#include <utility>

Q_LOGGING_CATEGORY(lcDatabase, "pelzu.database")

namespace app {

namespace {

using platform::plugins::AppGroupDirectory;

// One schema change. A statement whose table or column is already there is
// skipped: a version-4 file gets `userData` with every settings column from the
// version-5 step, so the three column additions after it find their columns.
struct SchemaStatement
{
    const char *sql;
    const char *table;
    const char *column; // nullptr: the statement creates `table`
};

// AUTOINCREMENT: an id that once named a device is never handed to another one, so a widget, a
// control or a link made for a device that was deleted cannot act on a computer added later.
constexpr SchemaStatement createDevices{"CREATE TABLE devices(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
                                        "ipAddress TEXT, macAddress TEXT, port INTEGER, "
                                        "pingAddress TEXT, groupId INTEGER)",
                                        "devices", nullptr};
constexpr SchemaStatement createUserData{
    "CREATE TABLE userData(id INTEGER PRIMARY KEY, onboardingComplete INTEGER, wakeUpCalls INTEGER, "
    "privacyPolicyStatus INTEGER)",
    "userData", nullptr};
constexpr SchemaStatement createGroups{"CREATE TABLE groups(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL)",
                                       "groups", nullptr};

std::span<const SchemaStatement> upgradeStatements(int step)
{
    static constexpr SchemaStatement step5[] = {
        createUserData, {"ALTER TABLE devices ADD COLUMN pingAddress TEXT", "devices", "pingAddress"}};
    static constexpr SchemaStatement step6[] = {
        {"ALTER TABLE userData ADD COLUMN onboardingComplete INTEGER", "userData", "onboardingComplete"}};
    static constexpr SchemaStatement step7[] = {
        {"ALTER TABLE userData ADD COLUMN wakeUpCalls INTEGER", "userData", "wakeUpCalls"}};
    static constexpr SchemaStatement step8[] = {
        {"ALTER TABLE userData ADD COLUMN privacyPolicyStatus INTEGER", "userData", "privacyPolicyStatus"}};
    static constexpr SchemaStatement step11[] = {
        {"ALTER TABLE devices ADD COLUMN groupId INTEGER", "devices", "groupId"}, createGroups};
    switch (step) {
    case 5:
        return step5;
    case 6:
        return step6;
    case 7:
        return step7;
    case 8:
        return step8;
    case 11:
        return step11;
    default:
        return {};
    }
}

bool alreadyThere(sqlite::Database &db, const SchemaStatement &statement)
{
    const QString table = QString::fromLatin1(statement.table);
    if (!statement.column) {
        return !db.query(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 "
                                        "COLLATE NOCASE"),
                         {table})
                    .isEmpty();
    }
    return !db.query(QStringLiteral("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE"),
                     {table, QString::fromLatin1(statement.column)})
                .isEmpty();
}

// Any failure other than "already there" propagates and rolls the opening back,
// so a half-upgraded schema is never marked current.
void apply(sqlite::Database &db, const SchemaStatement &statement)
{
    if (!alreadyThere(db, statement))
        db.execute(QString::fromLatin1(statement.sql));
}

// `devices` as files made before AUTOINCREMENT have it: with a plain INTEGER PRIMARY KEY, SQLite
// gives a new row the id after the highest one in use, so the id of the latest deleted device
// comes back.
struct DevicesReusingIds
{
    QString definition; // as stored in the schema
    qsizetype idEnd;    // where the id column's declaration ends in it
};

// None when `devices` has AUTOINCREMENT already, is missing, or has a shape no version of ours
// wrote (the id column first, declared "id INTEGER PRIMARY KEY" and nothing more): such a table
// is left alone rather than rebuilt from a guess.
std::optional<DevicesReusingIds> devicesReusingIds(sqlite::Database &db)
{
    static const QRegularExpression plainId(
        QStringLiteral(R"(^\s*CREATE\s+TABLE\s+("?)devices\1\s*\(\s*("?)id\2\s+INTEGER\s+PRIMARY\s+KEY\s*(?=[,)]))"),
        QRegularExpression::CaseInsensitiveOption);
    const QList<sqlite::Row> rows = db.query(
        QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'devices' COLLATE NOCASE"));
    const auto *definition = rows.isEmpty() ? nullptr : std::get_if<QString>(&rows.first().at(0));
    if (!definition)
        return std::nullopt;
    const QRegularExpressionMatch match = plainId.match(*definition);
    if (!match.hasMatch())
        return std::nullopt;
    return DevicesReusingIds{*definition, match.capturedEnd()};
}

// Rebuilds `devices` with AUTOINCREMENT on its id, inside the caller's transaction. The rest of the
// stored definition is kept word for word, so the columns keep their order (the host's reader reads
// them by position) and every row keeps its id; copying the rows records the highest id in
// sqlite_sequence, and no new row gets an id at or below it.
void stopReusingDeviceIds(sqlite::Database &db)
{
    const auto table = devicesReusingIds(db);
    if (!table)
        return;
    QStringList indexesAndTriggers;
    for (const sqlite::Row &row :
         db.query(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type IN ('index', 'trigger') "
                                 "AND tbl_name = 'devices' COLLATE NOCASE AND sql IS NOT NULL"))) {
        if (const auto *sql = std::get_if<QString>(&row.at(0)))
            indexesAndTriggers.append(*sql);
    }
    db.execute(QStringLiteral("CREATE TABLE devices_autoincrement(id INTEGER PRIMARY KEY AUTOINCREMENT") +
               table->definition.mid(table->idEnd));
    db.execute(QStringLiteral("INSERT INTO devices_autoincrement SELECT * FROM devices"));
    db.execute(QStringLiteral("DROP TABLE devices"));
    db.execute(QStringLiteral("ALTER TABLE devices_autoincrement RENAME TO devices"));
    for (const QString &sql : indexesAndTriggers)
        db.execute(sql);
}

// The host, the widget extension and the intents extension read the file in their own
// processes. With a rollback journal each of their reads holds a lock that makes App's next
// commit wait until the read ends; with the write-ahead log readers
// keep reading their snapshot while App writes. The mode is stored in the file, so every
// later connection, the readers' included, uses it too.
// Said as a warning once a run; every later open meets the same file and the same reason,
// so the repeats are debug messages.
void warnAboutJournalMode(const QString &text)
{
    static bool warned = false;
    if (std::exchange(warned, true))
        qCDebug(lcDatabase).noquote() << text;
    else
        qCWarning(lcDatabase).noquote() << text;
}

void useWriteAheadLog(sqlite::Database &db)
{
    try {
        const QList<sqlite::Row> rows = db.query(QStringLiteral("PRAGMA journal_mode = WAL"));
        const auto *mode = rows.isEmpty() ? nullptr : std::get_if<QString>(&rows.first().at(0));
        if (!mode || mode->compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
            warnAboutJournalMode(QStringLiteral("the database stays in journal mode ") + (mode ? *mode : QString()));
            return;
        }
        // With the log a commit need not wait for the disk: the log is flushed at each
        // checkpoint, so a power cut can lose the last commits but never corrupts the
        // file. A flush per commit would hold up every store call queued behind it. This
        // is a setting of this connection only.
        db.execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    } catch (const sqlite::Error &error) {
        // Switching needs the file to itself for a moment; a reader that holds it longer than
        // the busy time-out leaves the old mode in place until the next start. Writes still work.
        warnAboutJournalMode(QStringLiteral("cannot switch the database to the write-ahead log: ") + error.message());
    }
}

// SQLite opens a file it may not write (a read-only container) read-only without a word, and
// where the folder cannot be written the rollback journal cannot be made: either way reads work
// and every write fails later, unseen. A write that is rolled back finds out at the open instead.
void ensureWritable(sqlite::Database &db)
{
    try {
        if (sqlite3_db_readonly(db.handle(), "main") == 1)
            throw sqlite::Error(SQLITE_READONLY, QStringLiteral("attempt to write a readonly database"));
        sqlite::Transaction probe(db, sqlite::Transaction::Mode::Immediate);
        db.setUserVersion(db.userVersion());
    } catch (const sqlite::Error &error) {
        throw sqlite::Error(error.code(), QStringLiteral("%1 cannot be written: %2").arg(db.path(), error.message()));
    }
}

QString databaseFolder(const AppGroupDirectoryPtr &locator)
{
    if (!locator)
        throw sqlite::Error(SQLITE_CANTOPEN, QStringLiteral("no folder for the database"));
    if (auto container = locator->containerDirectory(QString(appGroupId)))
        return *container;
    // Older versions kept the file in the documents folder; without a container it stays there.
    if (auto documents = locator->documentsDirectory())
        return *documents;
    throw sqlite::Error(SQLITE_CANTOPEN, QStringLiteral("no folder for the database"));
}

bool sameFile(const QString &a, const QString &b)
{
    std::error_code error;
    return std::filesystem::equivalent(a.toStdString(), b.toStdString(), error) && !error;
}

// The files SQLite keeps beside a database while it is in use.
constexpr const char *sideFileSuffixes[] = {"-wal", "-shm", "-journal"};

void removeSideFiles(const QString &path)
{
    for (const char *suffix : sideFileSuffixes)
        QFile::remove(path + QLatin1String(suffix));
}

void renameReplacing(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(from.toStdString(), to.toStdString(), error);
    if (error)
        throw DatabaseMoveError(
            QStringLiteral("cannot rename %1 to %2: %3").arg(from, to, QString::fromStdString(error.message())));
}

// A new empty file beside `path` for a copy to be built in; removed with its
// side files unless renamed into place.
class TemporaryCopy
{
public:
    explicit TemporaryCopy(const QString &path)
    {
        QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
        file.setAutoRemove(false);
        if (!file.open())
            throw DatabaseMoveError(QStringLiteral("cannot write beside %1: %2").arg(path, file.errorString()));
        _path = file.fileName();
    }
    ~TemporaryCopy()
    {
        if (_path.isEmpty())
            return;
        QFile::remove(_path);
        removeSideFiles(_path);
    }
    TemporaryCopy(const TemporaryCopy &) = delete;
    TemporaryCopy &operator=(const TemporaryCopy &) = delete;

    const QString &path() const { return _path; }

    void renameTo(const QString &target)
    {
        removeSideFiles(_path);
        renameReplacing(_path, target);
        _path.clear();
    }

private:
    QString _path;
};

// Why the file is no database of ours, or none when it is one: SQLite must
// read it, and it must hold the devices table with the columns every version had.
std::optional<QString> notOurDatabase(sqlite::Database &db)
{
    static const QStringList oldColumns = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("ipAddress"),
                                           QStringLiteral("macAddress"), QStringLiteral("port")};
    QStringList columns;
    for (const sqlite::Row &row : db.query(QStringLiteral("SELECT name FROM pragma_table_info('devices')"))) {
        if (const auto *name = std::get_if<QString>(&row.at(0)))
            columns.append(*name);
    }
    if (columns.isEmpty())
        return QStringLiteral("it has no devices table");
    for (const QString &column : oldColumns) {
        if (!columns.contains(column, Qt::CaseInsensitive))
            return QStringLiteral("its devices table has no %1 column").arg(column);
    }
    return std::nullopt;
}

// Copies the database at `source` into the empty file at `target` through
// SQLite, so what is copied is what was committed.
void backup(sqlite::Database &source, const QString &target)
{
    auto copy = sqlite::Database::open(target, sqlite::Database::OpenMode::Existing);
    copy.setBusyTimeout(databaseBusyTimeout);
    source.backupTo(copy);
}

// Keeps the container's current file as "database.db.replaced" (only the
// latest) before a moved one takes its place. An empty file, as a reader may
// have left it, holds nothing to keep.
void keepReplaced(const QString &targetPath)
{
    const QFileInfo target(targetPath);
    if (!target.exists() || target.size() == 0)
        return;
    const QString keptPath = targetPath + QStringLiteral(".replaced");
    TemporaryCopy kept(keptPath);
    try {
        auto current = sqlite::Database::open(targetPath, sqlite::Database::OpenMode::Existing);
        current.setBusyTimeout(databaseBusyTimeout);
        backup(current, kept.path());
    } catch (const sqlite::Error &error) {
        if (error.primaryCode() != SQLITE_NOTADB && error.primaryCode() != SQLITE_CORRUPT)
            throw DatabaseMoveError(QStringLiteral("cannot keep a copy of %1: %2").arg(targetPath, error.message()));
        // Not a database SQLite can read: its bytes are kept as they are.
        QFile::remove(kept.path());
        QFile current(targetPath);
        if (!current.copy(kept.path()))
            throw DatabaseMoveError(
                QStringLiteral("cannot keep a copy of %1: %2").arg(targetPath, current.errorString()));
    }
    removeSideFiles(keptPath);
    kept.renameTo(keptPath);
    qCWarning(lcDatabase).noquote() << "the moved database replaces" << targetPath << "- the replaced one is kept as"
                                    << keptPath;
}

void moveOldDatabase(const AppGroupDirectoryPtr &locator)
{
    if (!locator)
        return;
    const auto documents = locator->documentsDirectory();
    if (!documents)
        return;
    const QString oldPath = QDir(*documents).filePath(QString(databaseFilePath));
    if (!QFileInfo::exists(oldPath))
        return;
    const auto container = locator->containerDirectory(QString(appGroupId));
    if (!container)
        return;
    const QString targetPath = QDir(*container).filePath(QString(databaseFilePath));
    // Both folders may be set to one place; deleting the "old" file would then delete the database.
    if (sameFile(oldPath, targetPath))
        return;
    if (QFileInfo(targetPath).exists() && !QFileInfo(targetPath).isFile())
        throw DatabaseMoveError(QStringLiteral("%1 is not a file").arg(targetPath));
    const QString targetFolder = QFileInfo(targetPath).absolutePath();
    if (!QDir().mkpath(targetFolder))
        throw DatabaseMoveError(QStringLiteral("cannot create %1").arg(targetFolder));

    TemporaryCopy moved(targetPath);
    {
        std::optional<sqlite::Database> old;
        try {
            // Opening read-write lets SQLite roll back a transaction that was cut short.
            old.emplace(sqlite::Database::open(oldPath, sqlite::Database::OpenMode::Existing));
            old->setBusyTimeout(databaseBusyTimeout);
            if (const auto reason = notOurDatabase(*old)) {
                // Moving it would wipe the container's database; it stays where it is, untouched.
                qCWarning(lcDatabase).noquote() << "not moving" << oldPath << "into the container:" << *reason;
                return;
            }
        } catch (const sqlite::Error &error) {
            qCWarning(lcDatabase).noquote() << "not moving" << oldPath << "into the container:" << error.message();
            return;
        }
        try {
            backup(*old, moved.path());
        } catch (const sqlite::Error &error) {
            throw DatabaseMoveError(QStringLiteral("cannot copy %1: %2").arg(oldPath, error.message()));
        }
    }

    keepReplaced(targetPath);
    // Side files of the replaced database would be replayed into the moved one.
    removeSideFiles(targetPath);
    moved.renameTo(targetPath);

    removeSideFiles(oldPath);
    if (QFile::remove(oldPath))
        return;
    // A copy left in place would overwrite the live database at the next start.
    std::error_code error;
    const QString aside = oldPath + QStringLiteral(".moved");
    std::filesystem::rename(oldPath.toStdString(), aside.toStdString(), error);
    if (error)
        throw DatabaseMoveError(QStringLiteral("cannot remove %1 after copying it: %2")
                                    .arg(oldPath, QString::fromStdString(error.message())));
}

QCoro::Task<std::shared_ptr<DatabaseThread>> givenThread(std::shared_ptr<DatabaseThread> thread)
{
    co_return thread;
}

} // namespace

DatabaseMoveError::DatabaseMoveError(const QString &reason)
    : std::runtime_error(reason.toStdString())
    , _reason(reason)
{
}

void _onCreate(sqlite::Database &db, int /*version*/)
{
    for (const SchemaStatement &statement : {createDevices, createUserData, createGroups})
        apply(db, statement);
}

void _onUpgrade(sqlite::Database &db, int oldVersion, int newVersion)
{
    for (int step = 5; step <= databaseVersion; ++step) {
        if (oldVersion < step && newVersion >= step) {
            for (const SchemaStatement &statement : upgradeStatements(step))
                apply(db, statement);
        }
    }
}

std::shared_ptr<sqlite::Database> openDatabase(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw sqlite::Error(SQLITE_CANTOPEN, QStringLiteral("cannot create %1").arg(folder));

    // Any failure from here on drops the connection, which closes it.
    auto db = std::make_shared<sqlite::Database>(sqlite::Database::open(path));
    db->setBusyTimeout(databaseBusyTimeout);
    useWriteAheadLog(*db);
    if (db->userVersion() == databaseVersion && !devicesReusingIds(*db)) {
        ensureWritable(*db);
        return db;
    }

    sqlite::Transaction transaction(*db, sqlite::Transaction::Mode::Exclusive);
    // Another process may have finished the work while we waited for the lock.
    const int stored = db->userVersion();
    if (stored == 0)
        _onCreate(*db, databaseVersion);
    else if (stored > 0 && stored < databaseVersion)
        _onUpgrade(*db, stored, databaseVersion);
    // Not a version step: a file of any version whose devices table lacks it gets it, so a file
    // written by an older build at version 13 is mended as well.
    stopReusingDeviceIds(*db);
    db->setUserVersion(databaseVersion);
    transaction.commit();
    return db;
}

QCoro::Task<QString> getDbPath(AppGroupDirectoryPtr directory)
{
    co_return databaseFolder(directory);
}

std::shared_ptr<DatabaseThread> database(AppGroupDirectoryPtr directory)
{
    // Runs on the database thread, which alone holds the connection.
    return std::make_shared<DatabaseThread>([directory = std::move(directory)] {
        return openDatabase(platform::channels::DeviceDatabaseFile::path(databaseFolder(directory)));
    });
}

DatabaseProvider databaseProvider(std::shared_ptr<DatabaseThread> thread)
{
    return [thread = std::move(thread)] { return givenThread(thread); };
}

QCoro::Task<void> migrateDatabase(DatabaseThread &thread, AppGroupDirectoryPtr directory)
{
    return thread.run([directory = std::move(directory)] { moveOldDatabase(directory); });
}

} // namespace app
