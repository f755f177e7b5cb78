/*
 * Checks how the stores use their database thread. Each call's statements run on that thread and
 * the answer arrives later through the event loop, calls made back to back are answered and
 * applied in call order, errors keep their type, and closing the thread still completes queued
 * work. StatementThreads records the thread of every statement through SQLite tracing. setWhenDone
 * and valueDropped wrap store tasks so every call can be awaited as a Task<> and watched without
 * blocking.
 */
#include "helpers/database-thread.helper.h"
#include "services/device-import.service.h"
#include "services/device.service.h"
#include "services/group.service.h"
#include "services/user.service.h"
#include "support/EventLoop.h"
#include "support/TestStores.h"
#include "support/WaitForTask.h"

#include <QThread>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using app::Device;
using app::DeviceGroup;
using app::DevicePtr;
using app::PrivacyPolicyStatus;
using testsupport::TestStores;
using testsupport::waitForTask;

DevicePtr makeDevice(const QString &name, std::optional<qint64> id = {})
{
    return std::make_shared<Device>(name, QStringLiteral("10.0.0.1"),
                                    app::MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), 9,
                                    QHostAddress(QStringLiteral("10.0.0.1")), id);
}

// The threads every statement of the stores' connection ran on, recorded by SQLite itself.
class StatementThreads
{
public:
    // The trace hook is installed by a query on the database thread, which also returns that
    // thread for comparison; waiting for the answer puts the hook in place before any later call.
    explicit StatementThreads(app::DatabaseThread &thread)
    {
        _databaseThread = waitForTask(thread.query([this](app::sqlite::Database &db) {
            sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, &StatementThreads::traced, this);
            return QThread::currentThread();
        }));
    }

    QThread *databaseThread() const { return _databaseThread; }
    // Read once the awaited call is answered: the answer comes after the statements.
    const std::vector<QThread *> &threads() const { return _threads; }

private:
    // With SQLITE_TRACE_STMT, SQLite calls this as each statement starts, on the thread running
    // it. The context is this object, so it must stay alive while the connection runs statements.
    // SQLite expects 0 back.
    static int traced(unsigned, void *context, void *, void *)
    {
        static_cast<StatementThreads *>(context)->_threads.push_back(QThread::currentThread());
        return 0;
    }

    QThread *_databaseThread = nullptr;
    std::vector<QThread *> _threads;
};

// done is set only after the task has finished, so the flag shows whether the call has been
// answered.
QCoro::Task<> setWhenDone(QCoro::Task<> task, bool &done)
{
    co_await std::move(task);
    done = true;
}

// Dropping the value lets reads and writes share one std::function type.
template <typename T> QCoro::Task<> valueDropped(QCoro::Task<T> task)
{
    co_await std::move(task);
}

struct StoreCall
{
    const char *name;
    std::function<QCoro::Task<>(TestStores &)> start;
};

// Every store operation is a real wait: its statements run on the database thread, and the
// awaiting coroutine resumes later, from the event loop, never inline.
TEST(StoreThreadTest, EveryStoreCallRunsOnTheDatabaseThreadAndAnswersFromTheEventLoop)
{
    const std::vector<StoreCall> calls = {
        {"devices", [](TestStores &s) { return valueDropped(s.devices->devices()); }},
        {"addDevice", [](TestStores &s) { return s.devices->addDevice(*makeDevice(QStringLiteral("A"))); }},
        {"updateDevice", [](TestStores &s) { return s.devices->updateDevice(*makeDevice(QStringLiteral("B"), 1)); }},
        {"deleteDevice", [](TestStores &s) { return s.devices->deleteDevice(*makeDevice(QStringLiteral("B"), 1)); }},
        {"groups", [](TestStores &s) { return valueDropped(s.groups->groups()); }},
        {"addGroup",
         [](TestStores &s) {
             return s.groups->addGroup(DeviceGroup{std::nullopt, QStringLiteral("G")});
         }},
        {"updateGroup",
         [](TestStores &s) {
             return s.groups->updateGroup(DeviceGroup{1, QStringLiteral("H")});
         }},
        {"deleteGroup",
         [](TestStores &s) {
             return s.groups->deleteGroup(DeviceGroup{1, QStringLiteral("H")});
         }},
        {"wakeUpCalls", [](TestStores &s) { return valueDropped(s.users->wakeUpCalls()); }},
        {"setWakeUpCalls", [](TestStores &s) { return s.users->setWakeUpCalls(3); }},
        {"privacyPolicyStatus", [](TestStores &s) { return valueDropped(s.users->privacyPolicyStatus()); }},
        {"setPrivacyPolicyStatus",
         [](TestStores &s) { return s.users->setPrivacyPolicyStatus(PrivacyPolicyStatus::ACCEPTED); }},
        {"isOnboardingComplete", [](TestStores &s) { return valueDropped(s.users->isOnboardingComplete()); }},
        {"setOnboardingComplete", [](TestStores &s) { return s.users->setOnboardingComplete(true); }},
        {"storeDevices",
         [](TestStores &s) {
             return s.deviceImport->storeDevices({makeDevice(QStringLiteral("I"))},
                                                 {makeDevice(QStringLiteral("B"), 1)});
         }},
    };
    for (const StoreCall &call : calls) {
        SCOPED_TRACE(call.name);
        TestStores stores;
        // Each call gets fresh stores holding device 1 in group 1 and a group Attic with id 1, so
        // the updates and deletes by id 1 find a row.
        stores.db().execute(QStringLiteral("INSERT INTO devices VALUES (1, 'PC', '10.0.0.1', 'AA:BB:CC:DD:EE:FF', 9, "
                                           "'10.0.0.1', 1)"));
        stores.db().execute(QStringLiteral("INSERT INTO groups (name) VALUES ('Attic')"));
        StatementThreads statements(stores.thread());
        ASSERT_NE(statements.databaseThread(), QThread::currentThread());

        bool done = false;
        // QCoro tasks start at once, so done still being false here means the call suspended
        // instead of finishing inline; runUntil then runs the event loop until the call is
        // answered.
        auto waiter = setWhenDone(call.start(stores), done);
        EXPECT_FALSE(done) << "answered inline";
        ASSERT_TRUE(testsupport::runUntil([&] { return done; }));
        // A call that ran no statement would pass the loop below without checking anything, so at
        // least one statement is required.
        ASSERT_FALSE(statements.threads().empty());
        for (QThread *thread : statements.threads())
            EXPECT_EQ(thread, statements.databaseThread());
    }
}

// Many calls made back to back without waiting land in the order they were made: one queue.
TEST(StoreThreadTest, WritesMadeTogetherLandInTheOrderTheyWereMade)
{
    TestStores stores;
    constexpr int count = 200;
    std::vector<int> answered;
    std::vector<QCoro::Task<>> waiters;
    const auto track = [&answered](QCoro::Task<> write, int index) -> QCoro::Task<> {
        co_await std::move(write);
        answered.push_back(index);
    };
    // The calls rotate over three services without waiting, by i mod 3: a group, a wake-up counter
    // write or a device. 200 calls make 67 groups, 67 counter writes and 66 devices.
    for (int i = 0; i < count; ++i) {
        switch (i % 3) {
        case 0:
            waiters.push_back(
                track(stores.groups->addGroup(DeviceGroup{std::nullopt, QStringLiteral("g%1").arg(i)}), i));
            break;
        case 1:
            waiters.push_back(track(stores.users->setWakeUpCalls(i), i));
            break;
        case 2:
            waiters.push_back(track(stores.devices->addDevice(*makeDevice(QStringLiteral("d%1").arg(i))), i));
            break;
        }
    }
    ASSERT_TRUE(testsupport::runUntil([&] { return answered.size() == size_t(count); }));

    std::vector<int> expected(count);
    for (int i = 0; i < count; ++i)
        expected[size_t(i)] = i;
    EXPECT_EQ(answered, expected) << "answers come back in the order of the calls";
    // Ids are handed out in the order the inserts ran.
    std::vector<std::string> groups;
    std::vector<std::string> devices;
    for (int i = 0; i < count; ++i) {
        if (i % 3 == 0)
            groups.push_back(QStringLiteral("'g%1'").arg(i).toStdString());
        if (i % 3 == 2)
            devices.push_back(QStringLiteral("'d%1'").arg(i).toStdString());
    }
    EXPECT_EQ(stores.dump(QStringLiteral("SELECT name FROM groups ORDER BY id")), groups);
    EXPECT_EQ(stores.dump(QStringLiteral("SELECT name FROM devices ORDER BY id")), devices);
    // The last write of the counter is the one that stays.
    EXPECT_EQ(stores.dump(QStringLiteral("SELECT wakeUpCalls FROM userData")), std::vector<std::string>{"199"});
}

// Errors made on the database thread reach the awaiter with their type, as before.
TEST(StoreThreadTest, ErrorsArriveAtTheAwaiterWithTheirType)
{
    TestStores stores;
    // 7 is not a status the store accepts, so reading it fails with StoreError.
    stores.db().execute(QStringLiteral("INSERT INTO userData (privacyPolicyStatus) VALUES (7)"));
    EXPECT_THROW(waitForTask(stores.users->privacyPolicyStatus()), app::StoreError);

    // With RAISE(ABORT), SQLite reports a constraint failure. It must arrive with
    // SQLITE_CONSTRAINT as its primary code and the trigger's message, and no group is added.
    stores.db().execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON groups BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    try {
        waitForTask(stores.groups->addGroup(DeviceGroup{std::nullopt, QStringLiteral("G")}));
        FAIL() << "no error arrived";
    } catch (const app::sqlite::Error &error) {
        EXPECT_EQ(error.primaryCode(), SQLITE_CONSTRAINT);
        EXPECT_TRUE(error.message().contains(QStringLiteral("refused"))) << error.what();
    }
    EXPECT_TRUE(waitForTask(stores.groups->groups()).isEmpty());
}

// The stores going away with writes in flight: the writes still land, every awaiter is
// answered, and a call after the thread closed fails instead of running.
TEST(StoreThreadTest, ShuttingDownWithStoreCallsInFlightLosesNoWrite)
{
    // The stores live on the heap so they can be destroyed at the end, after the closed thread has
    // been checked; users is copied out for the call made after close.
    auto stores = std::make_unique<TestStores>();
    auto users = stores->users;
    constexpr int count = 100;
    int answered = 0;
    std::vector<QCoro::Task<>> waiters;
    const auto track = [&answered](QCoro::Task<> write) -> QCoro::Task<> {
        co_await std::move(write);
        ++answered;
    };
    for (int i = 0; i < count; ++i)
        waiters.push_back(track(stores->devices->addDevice(*makeDevice(QStringLiteral("d%1").arg(i)))));
    // The read is queued after all 100 writes, so it sees every one of them.
    auto reads = stores->devices->devices();
    stores->thread().close();
    // Closing answers nothing inline: answered stays 0 until the event loop runs.
    EXPECT_EQ(answered, 0);

    ASSERT_TRUE(testsupport::runUntil([&] { return answered == count; }));
    EXPECT_EQ(waitForTask(std::move(reads)).size(), count);
    try {
        waitForTask(users->setWakeUpCalls(1));
        FAIL() << "a closed database took a write";
    } catch (const app::sqlite::Error &error) {
        // The error code is SQLITE_MISUSE, and the table still holds exactly the 100 queued
        // devices.
        EXPECT_EQ(error.primaryCode(), SQLITE_MISUSE);
    }
    EXPECT_EQ(stores->dump(QStringLiteral("SELECT count(*) FROM devices")), std::vector<std::string>{"100"});
    stores.reset();
}

} // namespace
