/*
 * Starts copies of the Pelzu executable as child processes and checks that only one instance runs.
 * The first start runs App and prints the link it got. Later starts hand their link to it, or
 * bring its window to the front, and then exit. Links that fail the checks are refused. The test
 * App next to the copy prints lines such as "initial: …", "link: …" and "window: front", which
 * each Start collects from stdout. All starts share one runtime folder, whose socket folder has
 * mode 0700, and one data folder. TearDown kills every child still running.
 */
#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

const QString firstLink = QStringLiteral("pelzu://device/select?deviceId=1");
const QString secondLink = QStringLiteral("pelzu://device/wake-up?deviceId=2");

// A started Pelzu whose stdout is gathered as it comes.
struct Start
{
    QProcess process;
    QString output;

    // Only a whole line matches, so a line that merely starts with the text does not count.
    bool printed(const QString &line) const { return output.split(u'\n').contains(line); }
    bool ended() const { return process.state() == QProcess::NotRunning; }
};

// One copy of Pelzu next to the link-reporting App, and one private runtime
// folder shared by every start, as for one user's session.
class PelzuDeepLinks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(PELZU_EXECUTABLE), _folder.filePath(QStringLiteral("Pelzu"))));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(PELZU_DEEP_LINK_TEST_APP), _folder.filePath(QStringLiteral("libApp.so"))));
        ASSERT_TRUE(QDir(_runtime.path()).mkpath(QStringLiteral("pelzu")));
        // Makes the socket folder private to the user, as in a real session's runtime folder.
        ASSERT_EQ(::chmod(QFile::encodeName(socketFolder()).constData(), 0700), 0);
    }

    void TearDown() override
    {
        // Kills children still running, so none outlives the test or keeps holding the socket.
        for (const auto &start : _starts) {
            if (!start->ended()) {
                start->process.kill();
                start->process.waitForFinished(10000);
            }
        }
    }

    QString socketFolder() const { return _runtime.filePath(QStringLiteral("pelzu")); }

    Start &start(const QString &link)
    {
        // Each Start lives behind a unique_ptr, so the returned reference and the pointer captured
        // below stay valid while _starts grows.
        auto start = std::make_unique<Start>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtime.path());
        environment.insert(QStringLiteral("PELZU_APP_GROUP_DIR"), _data.filePath(QStringLiteral("group")));
        environment.insert(QStringLiteral("PELZU_DOCUMENTS_DIR"), _data.filePath(QStringLiteral("documents")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), _data.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Start *raw = start.get();
        raw->process.setProcessEnvironment(environment);
        raw->process.setProgram(_folder.filePath(QStringLiteral("Pelzu")));
        // An empty link means no argument at all, not an empty argument.
        raw->process.setArguments(link.isEmpty() ? QStringList() : QStringList{link});
        // The process is the connection's context, so the connection ends when the Start is
        // destroyed.
        QObject::connect(&raw->process, &QProcess::readyReadStandardOutput, &raw->process,
                         [raw] { raw->output += QString::fromUtf8(raw->process.readAllStandardOutput()); });
        // Does not wait for the start. Callers poll with runUntil.
        raw->process.start();
        _starts.push_back(std::move(start));
        return *raw;
    }

    static std::string describe(Start &start)
    {
        // Reads stderr when called, so it consumes that text. A later read sees only what came
        // after.
        return "stdout:\n" + start.output.toStdString() + "stderr:\n" +
               QString::fromUtf8(start.process.readAllStandardError()).toStdString();
    }

    // Starts Pelzu with `link` (none when empty) where none runs and waits until its App has read the
    // initial link.
    void startRunningInstance(const QString &link, Start *&running)
    {
        const QString initial = QStringLiteral("initial: ") + (link.isEmpty() ? QStringLiteral("none") : link);
        running = &start(link);
        // Also stops when the process ends, so a crash fails at once with its output instead of
        // after 60 s.
        ASSERT_TRUE(testsupport::runUntil([&] { return running->printed(initial) || running->ended(); }, 60s))
            << describe(*running);
        ASSERT_FALSE(running->ended()) << describe(*running);
        // The initial line must be the only output so far.
        EXPECT_EQ(running->output, initial + u'\n');
    }

    // A second start without a link brings the running one's window to the front and ends at once,
    // without running App.
    void expectShown(Start &running)
    {
        Start &later = start(QString());
        ASSERT_TRUE(testsupport::runUntil([&] { return later.ended(); }, 30s)) << describe(later);
        EXPECT_EQ(later.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(later.process.exitCode(), 0) << describe(later);
        // Collects stdout that arrived after the last readyRead slot ran, so nothing printed just
        // before exit is missed.
        later.output += QString::fromUtf8(later.process.readAllStandardOutput());
        EXPECT_TRUE(later.output.isEmpty()) << "App must not run: " << describe(later);

        EXPECT_TRUE(testsupport::runUntil([&] { return running.printed(QStringLiteral("window: front")); }, 10s))
            << describe(running);
        EXPECT_FALSE(running.ended()) << describe(running);
    }

    // A start with `link` refuses it: says why on stderr and ends non-zero, without running App.
    void expectRefused(const QString &link, const QString &reason)
    {
        Start &later = start(link);
        ASSERT_TRUE(testsupport::runUntil([&] { return later.ended(); }, 30s)) << describe(later);
        EXPECT_EQ(later.process.exitStatus(), QProcess::NormalExit);
        // A refused link ends with exit code 2, while a handover ends with 0.
        EXPECT_EQ(later.process.exitCode(), 2) << describe(later);
        later.output += QString::fromUtf8(later.process.readAllStandardOutput());
        EXPECT_TRUE(later.output.isEmpty()) << "App must not run: " << describe(later);
        const QString errors = QString::fromUtf8(later.process.readAllStandardError());
        EXPECT_TRUE(errors.contains(reason)) << errors.toStdString();
    }

    // A second start with `link` hands it over and ends at once, without running App.
    void expectHandedOver(Start &running, const QString &link)
    {
        Start &later = start(link);
        ASSERT_TRUE(testsupport::runUntil([&] { return later.ended(); }, 30s)) << describe(later);
        EXPECT_EQ(later.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(later.process.exitCode(), 0) << describe(later);
        later.output += QString::fromUtf8(later.process.readAllStandardOutput());
        EXPECT_TRUE(later.output.isEmpty()) << describe(later);

        EXPECT_TRUE(testsupport::runUntil([&] { return running.printed(QStringLiteral("link: ") + link); }, 10s))
            << describe(running);
        EXPECT_FALSE(running.ended()) << describe(running);
    }

private:
    QTemporaryDir _folder;
    QTemporaryDir _runtime;
    QTemporaryDir _data;
    std::vector<std::unique_ptr<Start>> _starts;
};

TEST_F(PelzuDeepLinks, SecondStartHandsItsLinkToTheRunningOne)
{
    Start *running = nullptr;
    ASSERT_NO_FATAL_FAILURE(startRunningInstance(firstLink, running));
    ASSERT_NO_FATAL_FAILURE(expectHandedOver(*running, secondLink));
    // The running one keeps serving: a third start is handed over too, each link once.
    const QString thirdLink = QStringLiteral("pelzu://device/wake-up?deviceId=3");
    ASSERT_NO_FATAL_FAILURE(expectHandedOver(*running, thirdLink));
    // Each link appears exactly once, in the order it was handed over.
    EXPECT_EQ(running->output, QStringLiteral("initial: ") + firstLink + u'\n' + QStringLiteral("link: ") + secondLink +
                                   u'\n' + QStringLiteral("link: ") + thirdLink + u'\n');
}

TEST_F(PelzuDeepLinks, StartWithALinkWhereNoneRunsBecomesTheRunningOne)
{
    // Also after a running one was killed and left its socket behind.
    Start *killed = nullptr;
    ASSERT_NO_FATAL_FAILURE(startRunningInstance(secondLink, killed));
    // The kill leaves deep-links.sock behind, as the next check confirms. The next start must take
    // over anyway.
    killed->process.kill();
    ASSERT_TRUE(testsupport::runUntil([&] { return killed->ended(); }, 10s));
    ASSERT_TRUE(QFile::exists(socketFolder() + QStringLiteral("/deep-links.sock")));

    Start *running = nullptr;
    ASSERT_NO_FATAL_FAILURE(startRunningInstance(firstLink, running));
    ASSERT_NO_FATAL_FAILURE(expectHandedOver(*running, secondLink));
}

TEST_F(PelzuDeepLinks, SecondStartWithoutALinkShowsTheRunningOneAndLeaves)
{
    // One round without an initial link and one with. Each round kills its running instance so the
    // next round starts with none.
    for (const QString &first : {QString(), firstLink}) {
        SCOPED_TRACE(first.isEmpty() ? "first start without a link" : "first start with a link");
        Start *running = nullptr;
        ASSERT_NO_FATAL_FAILURE(startRunningInstance(first, running));
        ASSERT_NO_FATAL_FAILURE(expectShown(*running));
        // Links still reach it afterwards.
        ASSERT_NO_FATAL_FAILURE(expectHandedOver(*running, secondLink));
        running->process.kill();
        ASSERT_TRUE(testsupport::runUntil([&] { return running->ended(); }, 10s));
    }
}

// Two starts at the same moment: one becomes the running one, the other hands over to it, even
// when it finds the place taken before the first serves.
TEST_F(PelzuDeepLinks, OfTwoStartsAtOnceOneRuns)
{
    // Both are started before the event loop runs, so they race for the socket.
    Start &a = start(QString());
    Start &b = start(QString());
    ASSERT_TRUE(testsupport::runUntil([&] { return a.ended() || b.ended(); }, 60s)) << describe(a) << describe(b);
    // The one that ended first handed over to the other.
    Start &left = a.ended() ? a : b;
    Start &running = a.ended() ? b : a;
    EXPECT_EQ(left.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(left.process.exitCode(), 0) << describe(left);
    // The one that left had no link, so "window: front" shows it reached the one still running.
    EXPECT_TRUE(testsupport::runUntil([&] { return running.printed(QStringLiteral("window: front")); }, 20s))
        << describe(running);
    EXPECT_FALSE(running.ended()) << describe(running);
    left.output += QString::fromUtf8(left.process.readAllStandardOutput());
    EXPECT_TRUE(left.output.isEmpty()) << "App must not run twice: " << describe(left);
}

TEST_F(PelzuDeepLinks, RefusedLinksAreNeitherHandedOverNorActedOn)
{
    struct Case
    {
        const char *name;
        QString link;
        QString reason;
    };
    const Case cases[] = {
        {"another scheme", QStringLiteral("https://device/shutdown?deviceId=1"), QStringLiteral("not a pelzu: link")},
        {"scheme in the middle", QStringLiteral("x-pelzu://device/shutdown?deviceId=1"),
         QStringLiteral("not a pelzu: link")},
        {"control character", QStringLiteral("pelzu://device/shutdown?deviceId=1\x01"),
         QStringLiteral("control character")},
        {"tab", QStringLiteral("pelzu://device/shutdown?deviceId=1\t2"), QStringLiteral("control character")},
        {"too long", QStringLiteral("pelzu://device/select?deviceId=") + QString(5000, u'1'),
         QStringLiteral("too long")},
    };
    // Where none runs: the start does not become one for a link it cannot take.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(expectRefused(c.link, c.reason));
    }

    // With one running, refused starts must still end on their own and not reach it.
    Start *running = nullptr;
    ASSERT_NO_FATAL_FAILURE(startRunningInstance(firstLink, running));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(expectRefused(c.link, c.reason));
    }
    ASSERT_NO_FATAL_FAILURE(expectHandedOver(*running, secondLink));
    // Only the valid link handed over afterwards may follow the initial line.
    EXPECT_EQ(running->output,
              QStringLiteral("initial: ") + firstLink + u'\n' + QStringLiteral("link: ") + secondLink + u'\n')
        << "the refused links never reached the running one";
}

} // namespace
