/*
 * Reads and writes single settings columns of the userData table, each as one storeQuery on the
 * database provider. Each setting is a fixed set of three statements: read returns the first row's
 * column and inserts the fallback when the table is empty, and write updates every row or inserts
 * one when there is none. The public methods turn the stored sqlite Value into their own types:
 * integerOf accepts only NULL or an integer, and each getter applies its own default and range.
 */
#include "services/user.service.h"

#include "helpers/store-database.helper.h"

#include <limits>
#include <optional>
#include <variant>

namespace app {

namespace {

using sqlite::Value;

// The statements of one settings column, written out so no SQL is ever assembled.
struct Setting
{
    // Reads the column from the first row only.
    const char *read;
    // Has no WHERE, so it sets the column in every row.
    const char *update;
    // Makes a row that holds only this column.
    const char *insert;
};

constexpr Setting wakeUpCallsColumn{"SELECT wakeUpCalls FROM userData LIMIT 1", "UPDATE userData SET wakeUpCalls = ?",
                                    "INSERT INTO userData (wakeUpCalls) VALUES (?)"};
constexpr Setting privacyPolicyStatusColumn{"SELECT privacyPolicyStatus FROM userData LIMIT 1",
                                            "UPDATE userData SET privacyPolicyStatus = ?",
                                            "INSERT INTO userData (privacyPolicyStatus) VALUES (?)"};
constexpr Setting onboardingCompleteColumn{"SELECT onboardingComplete FROM userData LIMIT 1",
                                           "UPDATE userData SET onboardingComplete = ?",
                                           "INSERT INTO userData (onboardingComplete) VALUES (?)"};

// The column of the first row; none when there is no row. A read that finds no
// row stores `fallback` first.
// The read and the insert are one piece of work on the database thread, so no other
// store operation lands between them.
QCoro::Task<Value> read(DatabaseProvider database, Setting setting, Value fallback)
{
    // The lambda runs on the database thread, so it captures by value: setting holds only pointers
    // to literals, and fallback is moved in.
    return storeQuery(std::move(database), [setting, fallback = std::move(fallback)](sqlite::Database &db) {
        const QList<sqlite::Row> rows = db.query(QString::fromLatin1(setting.read));
        if (!rows.isEmpty())
            return rows.first().at(0);
        db.execute(QString::fromLatin1(setting.insert), {fallback});
        // The fallback is returned as written rather than read back, so the caller sees the same
        // value the first read stored.
        return fallback;
    });
}

QCoro::Task<> write(DatabaseProvider database, Setting setting, Value value)
{
    return storeQuery(std::move(database), [setting, value = std::move(value)](sqlite::Database &db) {
        // With any row present the UPDATE changes them all; only an empty table gets the insert,
        // so repeated writes never add rows.
        const bool hasRow = !db.query(QStringLiteral("SELECT 1 FROM userData LIMIT 1")).isEmpty();
        db.execute(QString::fromLatin1(hasRow ? setting.update : setting.insert), {value});
    });
}

// The stored integer, or none for NULL; throws for any other kind of value.
std::optional<qint64> integerOf(const Value &value, const char *column)
{
    if (std::holds_alternative<std::monostate>(value))
        return std::nullopt;
    // Only the qint64 alternative passes; any other alternative throws StoreError naming the
    // column.
    if (const auto *integer = std::get_if<qint64>(&value))
        return *integer;
    throw StoreError(QStringLiteral("userData.%1 is not an integer").arg(QLatin1String(column)));
}

} // namespace

UserService::UserService(DatabaseProvider database)
    : _database(std::move(database))
{
}

QCoro::Task<int> UserService::wakeUpCalls()
{
    // On an empty table the fallback 0 is stored; a NULL written later still reads as 0 through
    // the branch below.
    const auto stored = integerOf(co_await read(_database, wakeUpCallsColumn, qint64(0)), "wakeUpCalls");
    if (!stored)
        co_return 0;
    // The column is 64-bit, so a value such as 3000000000 is refused here instead of wrapping in
    // the int conversion.
    if (*stored < std::numeric_limits<int>::min() || *stored > std::numeric_limits<int>::max())
        throw StoreError(QStringLiteral("userData.wakeUpCalls is out of range"));
    co_return int(*stored);
}

int UserService::oneWakeMore(int calls)
{
    // Saturates: 5 gives 6, but 2147483647 stays 2147483647.
    return calls < std::numeric_limits<int>::max() ? calls + 1 : calls;
}

QCoro::Task<> UserService::setWakeUpCalls(int calls)
{
    return write(_database, wakeUpCallsColumn, qint64(calls));
}

QCoro::Task<PrivacyPolicyStatus> UserService::privacyPolicyStatus()
{
    const auto stored =
        integerOf(co_await read(_database, privacyPolicyStatusColumn, qint64(PrivacyPolicyStatus::REQUIRED)),
                  "privacyPolicyStatus");
    if (!stored)
        co_return PrivacyPolicyStatus::REQUIRED;
    // A stored number that matches none of the three cases, such as 7, falls out of the switch to
    // the throw below.
    switch (*stored) {
    case qint64(PrivacyPolicyStatus::REQUIRED):
        co_return PrivacyPolicyStatus::REQUIRED;
    case qint64(PrivacyPolicyStatus::ACCEPTED):
        co_return PrivacyPolicyStatus::ACCEPTED;
    case qint64(PrivacyPolicyStatus::DECLINED):
        co_return PrivacyPolicyStatus::DECLINED;
    }
    throw StoreError(QStringLiteral("userData.privacyPolicyStatus holds %1").arg(*stored));
}

QCoro::Task<> UserService::setPrivacyPolicyStatus(PrivacyPolicyStatus status)
{
    return write(_database, privacyPolicyStatusColumn, qint64(status));
}

QCoro::Task<bool> UserService::isOnboardingComplete()
{
    // Unlike the other getters, there is no integerOf here: NULL, a non-integer or any integer
    // other than 1 gives false instead of throwing.
    const auto stored = co_await read(_database, onboardingCompleteColumn, qint64(0));
    const auto *integer = std::get_if<qint64>(&stored);
    co_return integer &&*integer == 1;
}

QCoro::Task<> UserService::setOnboardingComplete(bool complete)
{
    // Stored as exactly 1 or 0, so it reads back through the comparison with 1 above.
    return write(_database, onboardingCompleteColumn, qint64(complete ? 1 : 0));
}

} // namespace app
