#include "DatabaseTestSupport.h"

#include "helpers/database-thread.helper.h"
#include "helpers/database.helper.h"

#include "support/EventLoop.h"
#include "support/WaitForTask.h"
#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using app::DatabaseThread;
using app::sqlite::Database;

namespace {

// A file of the current schema; the thread's connection records the thread that closes it.
class DatabaseThreadTest : public ::testing::Test
{
protected:
    std::shared_ptr<DatabaseThread> makeThread()
    {
        return std::make_shared<DatabaseThread>([this] {
            openedOn = QThread::currentThread();
            ++opens;
            Database *db = new Database(Database::open(dir.filePath("database.db")));
            app::_onCreate(*db, app::databaseVersion);
            db->setUserVersion(app::databaseVersion);
            return std::shared_ptr<Database>(db, [this](Database *closing) {
                closedOn = QThread::currentThread();
                delete closing;
            });
        });
    }

    QTemporaryDir dir;
    QThread *openedOn = nullptr;
    QThread *closedOn = nullptr;
    int opens = 0;
};

template <typename T> QCoro::Task<> awaitInto(QCoro::Task<T> task, std::vector<T> &answers)
{
    answers.push_back(co_await std::move(task));
}

QCoro::Task<> setWhenDone(QCoro::Task<QThread *> task, QThread *&ranOn, bool &done)
{
    ranOn = co_await std::move(task);
    done = true;
}

// The work runs on the thread that opened the connection, never the caller's; the caller
// resumes later, from its event loop; the connection is opened once and closed there too.
TEST_F(DatabaseThreadTest, WorkRunsOnItsOwnThreadAndTheCallerResumesFromTheEventLoop)
{
    const auto thread = makeThread();
    QThread *ranOn = nullptr;
    bool done = false;
    auto waiter = setWhenDone(thread->query([](Database &) { return QThread::currentThread(); }), ranOn, done);
    EXPECT_FALSE(done) << "the answer came inline";
    ASSERT_TRUE(testsupport::runUntil([&] { return done; }));
    EXPECT_NE(ranOn, QThread::currentThread());
    EXPECT_EQ(ranOn, openedOn);

    // Even work that finishes at once is answered later, from the event loop.
    bool ready = false;
    auto again = setWhenDone(thread->run([] { return QThread::currentThread(); }), ranOn, ready);
    EXPECT_FALSE(ready);
    QThread::msleep(50); // the work is long done by now; the answer still waits for the loop
    EXPECT_FALSE(ready);
    ASSERT_TRUE(testsupport::runUntil([&] { return ready; }));
    EXPECT_EQ(ranOn, openedOn);

    thread->close();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(closedOn, openedOn) << "the connection is closed on the thread that used it";
}

// What the work throws reaches the awaiter with its type and code; the thread goes on.
TEST_F(DatabaseThreadTest, ErrorsReachTheAwaiterAndLaterWorkStillRuns)
{
    const auto thread = makeThread();
    try {
        testsupport::waitForTask(
            thread->query([](Database &db) { db.execute(QStringLiteral("SELECT * FROM nowhere")); }));
        FAIL() << "no error arrived";
    } catch (const app::sqlite::Error &error) {
        EXPECT_EQ(error.primaryCode(), 1 /* SQLITE_ERROR */);
        EXPECT_TRUE(error.message().contains(QStringLiteral("nowhere"))) << error.what();
    }
    EXPECT_EQ(testsupport::waitForTask(thread->query([](Database &db) { return db.userVersion(); })), 13);
}

// Work posted back to back runs in the order it was posted, and is answered in that order.
TEST_F(DatabaseThreadTest, WorkRunsAndIsAnsweredInTheOrderItWasPosted)
{
    const auto thread = makeThread();
    constexpr int count = 300;
    std::vector<int> ran;
    std::vector<int> answered;
    std::vector<QCoro::Task<>> waiters;
    for (int i = 0; i < count; ++i) {
        // `ran` is touched by the database thread only until every answer is in.
        waiters.push_back(awaitInto(thread->query([i, &ran](Database &) {
            ran.push_back(i);
            return i;
        }),
                                    answered));
    }
    ASSERT_TRUE(testsupport::runUntil([&] { return answered.size() == size_t(count); }));
    std::vector<int> expected(count);
    for (int i = 0; i < count; ++i)
        expected[size_t(i)] = i;
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(answered, expected);
}

// Closing with work in flight: the posted work still runs to its end, the connection is
// closed on its own thread, every awaiter gets its answer from the event loop, and work
// posted afterwards fails with SQLITE_MISUSE instead of running.
TEST_F(DatabaseThreadTest, ClosingWithWorkInFlightFinishesItAndRefusesLaterWork)
{
    auto thread = makeThread();
    ASSERT_NO_THROW(testsupport::waitForTask(
        thread->query([](Database &db) { db.execute(QStringLiteral("INSERT INTO groups (name) VALUES ('first')")); })));
    constexpr int count = 100;
    std::vector<QCoro::Task<>> writes;
    for (int i = 0; i < count; ++i) {
        writes.push_back(thread->query([i](Database &db) {
            db.execute(QStringLiteral("INSERT INTO groups (name) VALUES (?)"), {QStringLiteral("g%1").arg(i)});
        }));
    }
    thread->close();
    EXPECT_EQ(closedOn, openedOn);
    EXPECT_NE(closedOn, QThread::currentThread());
    for (auto &write : writes)
        EXPECT_NO_THROW(testsupport::waitForTask(std::move(write)));
    auto db = Database::open(dir.filePath("database.db"));
    EXPECT_EQ(dbtest::dump(db, QStringLiteral("SELECT count(*) FROM groups")), std::vector<std::string>{"101"});

    bool done = false;
    QThread *ranOn = nullptr;
    auto refused = setWhenDone(thread->query([](Database &) { return QThread::currentThread(); }), ranOn, done);
    EXPECT_FALSE(done) << "a refusal is answered from the event loop too";
    try {
        testsupport::waitForTask(std::move(refused));
        ADD_FAILURE() << "work ran after close";
    } catch (const app::sqlite::Error &error) {
        EXPECT_EQ(error.primaryCode(), 21 /* SQLITE_MISUSE */);
    }
    EXPECT_EQ(ranOn, nullptr);
    EXPECT_EQ(opens, 1);

    // Destroying the object with answers still queued for the event loop is no harm either.
    auto last = thread->query([](Database &) { return 0; });
    thread.reset();
    EXPECT_THROW(testsupport::waitForTask(std::move(last)), app::sqlite::Error);
}

// Destroying the thread object with work in flight closes it: the work runs, the answers arrive.
TEST_F(DatabaseThreadTest, DestroyingTheThreadWithWorkInFlightStillAnswersEveryAwaiter)
{
    auto thread = makeThread();
    std::vector<int> answered;
    std::vector<QCoro::Task<>> waiters;
    for (int i = 0; i < 50; ++i)
        waiters.push_back(awaitInto(thread->query([i](Database &db) { return db.userVersion() + i; }), answered));
    thread.reset();
    EXPECT_EQ(closedOn, openedOn);
    ASSERT_TRUE(testsupport::runUntil([&] { return answered.size() == 50u; }));
    EXPECT_EQ(answered.front(), 13);
    EXPECT_EQ(answered.back(), 13 + 49);
}

} // namespace
