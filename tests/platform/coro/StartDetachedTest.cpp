/*
 * Tests startDetached, which runs a QCoro task that nobody awaits and logs any exception it ends
 * with to a given category. LogCapture installs a message handler that records only this test's
 * category into a global vector while it lives, and each test then spins the event loop until a
 * line appears. A runtime_error is logged as a warning naming the source file and the context's
 * type, or saying the context was destroyed; a logic_error is logged as critical in release builds
 * and stops debug builds after logging.
 */
#include "platform/coro/StartDetached.h"

#include "support/EventLoop.h"

#include <QCoro/QCoroTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

Q_LOGGING_CATEGORY(lcDetachedTest, "pelzu.test.detached")

namespace {

using namespace std::chrono_literals;
using platform::coro::startDetached;

struct LoggedLine
{
    QtMsgType type;
    QString category;
    QString text;
};

// Global because the handler is a captureless lambda turned into a plain function pointer; null
// whenever no LogCapture is alive.
std::vector<LoggedLine> *capturedLines = nullptr;

// Collects what the test's category logs while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        capturedLines = &lines;
        // Filters on the category's name text, which must match the one given to
        // Q_LOGGING_CATEGORY.
        _previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (capturedLines && QString::fromLatin1(context.category) == QLatin1String("pelzu.test.detached"))
                capturedLines->push_back({type, QString::fromLatin1(context.category), text});
        });
    }
    // The previous handler is put back before the pointer is cleared, so this handler is no longer
    // called once the vector goes away.
    ~LogCapture()
    {
        qInstallMessageHandler(_previous);
        capturedLines = nullptr;
    }
    // Not copyable, because capturedLines points into this object's own lines.
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    std::vector<LoggedLine> lines;

private:
    QtMessageHandler _previous = nullptr;
};

// finished is set just before the throw, so a test can tell the task really ran to its end.
QCoro::Task<> failAfter(std::chrono::milliseconds wait, bool *finished)
{
    co_await QCoro::sleepFor(wait);
    *finished = true;
    throw std::runtime_error("the peer went away");
}

QCoro::Task<int> succeedAfter(std::chrono::milliseconds wait, bool *finished)
{
    co_await QCoro::sleepFor(wait);
    *finished = true;
    co_return 7;
}

QCoro::Task<> breakAfter(std::chrono::milliseconds wait)
{
    co_await QCoro::sleepFor(wait);
    throw std::logic_error("an index out of its range");
}

// Both a failure thrown before the first wait and one thrown after it reach the log.
TEST(StartDetached, LogsAFailureOfTheOutsideWorldAsAWarning)
{
    // Each pass has its own capture and owner, so lines from one wait cannot count for the other.
    for (const auto wait : {0ms, 20ms}) {
        SCOPED_TRACE(wait.count());
        LogCapture log;
        QObject owner;
        bool finished = false;
        startDetached(failAfter(wait, &finished), &owner, lcDetachedTest);
        // Fails the test if no line arrives within 5 s, instead of hanging.
        ASSERT_TRUE(testsupport::runUntil([&] { return !log.lines.empty(); }, 5s));
        EXPECT_TRUE(finished);
        // Exactly one line per failed task.
        ASSERT_EQ(log.lines.size(), 1U);
        EXPECT_EQ(log.lines[0].type, QtWarningMsg);
        EXPECT_TRUE(log.lines[0].text.contains(QLatin1String("the peer went away"))) << log.lines[0].text.toStdString();
        EXPECT_TRUE(log.lines[0].text.contains(QLatin1String("StartDetachedTest.cpp")));
        EXPECT_TRUE(log.lines[0].text.contains(QLatin1String("(QObject)"))) << log.lines[0].text.toStdString();
    }
}

TEST(StartDetached, RunsATaskToItsEndAndLogsNothingWhenItSucceeds)
{
    LogCapture log;
    bool finished = false;
    // A null context is accepted.
    startDetached(succeedAfter(10ms, &finished), nullptr, lcDetachedTest);
    // The task waits 10 ms, so it cannot have finished when startDetached returns.
    EXPECT_FALSE(finished);
    ASSERT_TRUE(testsupport::runUntil([&] { return finished; }, 5s));
    // Runs what is still posted so a late log line would be caught before checking that none came.
    testsupport::drainPostedEvents();
    EXPECT_TRUE(log.lines.empty());
}

// The starter may go while its task waits: the task still ends, and the log line
// says the starter is gone instead of reading it.
TEST(StartDetached, OutlivesAContextDestroyedWhileTheTaskWaits)
{
    LogCapture log;
    auto owner = std::make_unique<QObject>();
    bool finished = false;
    startDetached(failAfter(20ms, &finished), owner.get(), lcDetachedTest);
    // The owner goes before the task resumes, so the log line must not read it.
    owner.reset();
    ASSERT_TRUE(testsupport::runUntil([&] { return !log.lines.empty(); }, 5s));
    EXPECT_TRUE(finished);
    ASSERT_EQ(log.lines.size(), 1U);
    EXPECT_TRUE(log.lines[0].text.contains(QLatin1String("since destroyed"))) << log.lines[0].text.toStdString();
}

#ifdef QT_NO_DEBUG
TEST(StartDetached, LogsAProgrammingErrorAsCritical)
{
    LogCapture log;
    startDetached(breakAfter(5ms), nullptr, lcDetachedTest);
    ASSERT_TRUE(testsupport::runUntil([&] { return !log.lines.empty(); }, 5s));
    EXPECT_EQ(log.lines[0].type, QtCriticalMsg);
    EXPECT_TRUE(log.lines[0].text.contains(QLatin1String("an index out of its range")));
}
#else
// A debug build stops on a programming error, after logging what it was.
TEST(StartDetachedDeathTest, StopsADebugBuildOnAProgrammingError)
{
    // Runs the dying code in a freshly started copy of the test binary, the gtest style for
    // processes that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern requires the exception's text to be logged before the abort message.
    EXPECT_DEATH(
        {
            startDetached(breakAfter(5ms), nullptr, lcDetachedTest);
            testsupport::runFor(2s);
        },
        "an index out of its range(.|\n)*unexpected exception in a detached task");
}
#endif

} // namespace
