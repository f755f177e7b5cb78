#include "helpers/database.helper.h"

#include "platform/plugins/app_group_directory/AppGroupDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <sqlite3.h>

#include <filesystem>
#include <initializer_list>
#include <span>
#include <system_error>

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

constexpr SchemaStatement createDevices{
    "CREATE TABLE devices(id INTEGER PRIMARY KEY, name TEXT, ipAddress TEXT, macAddress TEXT, port INTEGER, "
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

QString databaseFolder()
{
    const auto locator = AppGroupDirectory::instance();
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

void copyReplacing(const QString &sourcePath, const QString &targetPath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        throw DatabaseMoveError(QStringLiteral("cannot read %1: %2").arg(sourcePath, source.errorString()));
    // Written to a temporary file beside the target and renamed over it, so a
    // reader never sees half a file and a failed copy leaves the target as it was.
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly))
        throw DatabaseMoveError(QStringLiteral("cannot write %1: %2").arg(targetPath, target.errorString()));
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 read = source.read(buffer.data(), buffer.size());
        if (read < 0)
            throw DatabaseMoveError(QStringLiteral("cannot read %1: %2").arg(sourcePath, source.errorString()));
        if (read == 0)
            break;
        if (target.write(buffer.constData(), read) != read)
            throw DatabaseMoveError(QStringLiteral("cannot write %1: %2").arg(targetPath, target.errorString()));
    }
    if (!target.commit())
        throw DatabaseMoveError(QStringLiteral("cannot write %1: %2").arg(targetPath, target.errorString()));
}

void moveOldDatabase()
{
    const auto locator = AppGroupDirectory::instance();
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
    const QString targetFolder = QFileInfo(targetPath).absolutePath();
    if (!QDir().mkpath(targetFolder))
        throw DatabaseMoveError(QStringLiteral("cannot create %1").arg(targetFolder));

    copyReplacing(oldPath, targetPath);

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
    if (db->userVersion() == databaseVersion)
        return db;

    sqlite::Transaction transaction(*db, sqlite::Transaction::Mode::Exclusive);
    // Another process may have finished the work while we waited for the lock.
    const int stored = db->userVersion();
    if (stored == 0)
        _onCreate(*db, databaseVersion);
    else if (stored > 0 && stored < databaseVersion)
        _onUpgrade(*db, stored, databaseVersion);
    db->setUserVersion(databaseVersion);
    transaction.commit();
    return db;
}

QCoro::Task<QString> getDbPath()
{
    co_return databaseFolder();
}

QCoro::Task<std::shared_ptr<sqlite::Database>> database()
{
    // Only the UI thread opens the database, so the table of open connections needs no lock.
    static QHash<QString, std::shared_ptr<sqlite::Database>> openConnections;
    const QString folder = co_await getDbPath();
    const QString path = platform::channels::DeviceDatabaseFile::path(folder);
    if (const auto found = openConnections.constFind(path); found != openConnections.constEnd())
        co_return *found;
    auto db = openDatabase(path);
    openConnections.insert(path, db);
    co_return db;
}

QCoro::Task<void> migrateDatabase()
{
    moveOldDatabase();
    co_return;
}

} // namespace app
