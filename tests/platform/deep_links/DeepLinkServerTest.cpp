/*
 * Checks the deep-link server and its forwarder end to end. Each test starts a DeepLinkServer on a
 * private folder inside a temporary directory. It then drives the server with the external client
 * program, the forwarder's static calls or raw socket bytes, and checks the linkReceived and
 * showWindowRequested signals and the one-byte answers. The server runs in this process and is
 * served from its event loop, so every wait goes through runUntil or runFor rather than a blocking
 * call. Frames are a 4-byte big-endian length followed by the payload. Tests that need root skip
 * without it.
 */
#include "platform/plugins/deep_links/DeepLinkServer.h"
#include "platform/plugins/deep_links/DeepLinkForwarder.h"
#include "platform/plugins/deep_links/DeepLinkProtocol.h"
#include "support/Environment.h"
#include "support/EventLoop.h"
#include "support/FdCount.h"
#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Declared at global scope next to QString, where gtest's printer lookup finds it, so failed
// expectations on QString show quoted text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace platform::plugins;
using namespace std::chrono_literals;
using testsupport::runUntil;

namespace {

// Path of the client executable, fixed at build time by the DEEP_LINK_CLIENT_PATH macro.
constexpr auto clientProgram = DEEP_LINK_CLIENT_PATH;

// Returns the st_mode of the path itself, or 0 when it cannot be read. Because this uses lstat, a
// symbolic link reports as a link, not as its target. Callers mask with 07777 for permission bits
// or test the type with S_ISSOCK.
mode_t modeOf(const QString &path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode;
}

QByteArray frameOf(quint32 declaredLength, const QByteArray &payload)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(declaredLength, frame.data());
    return frame + payload;
}

// A connected, non-blocking client socket of this process; -1 when it cannot connect.
int connectTo(const QString &socketPath)
{
    // The socket is connected while still blocking and made non-blocking only afterwards, so
    // connect has finished by the time the fd is returned.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // fd < 0 is tested first, so connect and fcntl never run on a failed socket; any later failure
    // closes the fd that was opened.
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::fcntl(fd, F_SETFL, O_NONBLOCK) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Runs the event loop until the server answers or closes `fd`; the answer, or "closed".
QByteArray answerOn(int fd, std::chrono::milliseconds bound = 5s)
{
    // Stays empty until one byte arrives or the peer is gone, so an empty result means runUntil
    // ran out of bound.
    QByteArray answer;
    testsupport::runUntil(
        [&] {
            char byte = 0;
            // The fd is non-blocking: 1 is a byte, 0 is an orderly close, and -1 with EAGAIN or
            // EINTR means nothing yet, so polling goes on. Any other error is also reported as
            // "closed".
            const ssize_t n = ::recv(fd, &byte, 1, 0);
            if (n == 1)
                answer = QByteArray(1, byte);
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                answer = "closed";
            return !answer.isEmpty();
        },
        bound);
    return answer;
}

// exitCode stays -1 when the client did not end normally; lines are its stdout lines with empty
// ones dropped.
struct ClientRun
{
    int exitCode = -1;
    QStringList lines;
};

class DeepLinkServerTest : public ::testing::Test
{
protected:
    // The folder is a not-yet-existing subdirectory, so listen or the test itself must create it;
    // it goes away with the temporary directory.
    void SetUp() override
    {
        ASSERT_TRUE(_temporary.isValid());
        folder = _temporary.path() + QStringLiteral("/pelzu");
    }

    // A readTimeout left at the default is replaced by 300 ms so stalling peers are dropped
    // quickly. A caller passing exactly the default value also gets 300 ms, since the comparison
    // cannot tell the two apart.
    std::unique_ptr<DeepLinkServer> startServer(DeepLinkServerOptions options = {})
    {
        options.folder = folder;
        if (options.readTimeout == DeepLinkServerOptions{}.readTimeout)
            options.readTimeout = 300ms;
        auto server = std::make_unique<DeepLinkServer>(options);
        const auto error = server->listen();
        // gtest evaluates the streamed message only when the expectation fails, so error->reason
        // is read only when an error is present. The server is returned even after a failed
        // listen.
        EXPECT_FALSE(error) << error->reason.toStdString();
        return server;
    }

    // Runs the client to its end while this process's event loop keeps serving.
    ClientRun runClient(const QStringList &args, const QStringList &wrapper = {}, const QString &program = {})
    {
        const QString client = program.isEmpty() ? QString::fromUtf8(clientProgram) : program;
        QProcess process;
        // Client stderr goes straight to the test's stderr; stdout stays captured for
        // ClientRun::lines.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A wrapper such as setpriv with its options runs first, with the client program and its
        // args appended after it.
        if (wrapper.isEmpty())
            process.start(client, args);
        else
            process.start(wrapper.first(), wrapper.mid(1) + QStringList{client} + args);
        EXPECT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
        // Polling with runUntil instead of waitForFinished keeps the in-process server dispatching
        // its socket events while the client waits for an answer.
        EXPECT_TRUE(runUntil([&] { return process.state() == QProcess::NotRunning; }));
        ClientRun run;
        // A crash or kill gives -1, so tests never mistake an abnormal end for exit code 0.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return run;
    }

    // Client mode "forward <folder> <link>"; it exits 0 once the running instance has taken the
    // link.
    ClientRun forward(const QString &link) { return runClient({QStringLiteral("forward"), folder, link}); }

    // Sends `bytes` from this process and gives what came back before the server closed.
    QByteArray exchange(const QString &socketPath, const QByteArray &bytes, std::chrono::milliseconds bound = 5s)
    {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        EXPECT_TRUE(socket.waitForConnected(1000));
        socket.write(bytes);
        QByteArray answer;
        // Reading happens only inside the event loop, so connecting after write loses nothing; the
        // final readAll picks up bytes still buffered at disconnect.
        QObject::connect(&socket, &QLocalSocket::readyRead, &socket, [&] { answer += socket.readAll(); });
        // Ends only when the server closes the connection; a server that keeps it open fails this
        // after bound.
        EXPECT_TRUE(runUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, bound))
            << "the server must close every connection";
        return answer + socket.readAll();
    }

    // Owns the whole tree, including the folder and socket, and removes it when the fixture is
    // destroyed.
    QTemporaryDir _temporary;
    QString folder;
};

TEST_F(DeepLinkServerTest, LaterStartHandsItsLinkToTheRunningInstanceAndLeaves)
{
    // The folder is created 0755 first so the test can show that listen narrows it to 0700.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    auto server = startServer();
    // Masking with 07777 keeps permission, setuid, setgid and sticky bits and drops the file-type
    // bits.
    EXPECT_EQ(modeOf(folder) & 07777, 0700u) << "a wider folder is narrowed";
    EXPECT_TRUE(S_ISSOCK(modeOf(server->socketPath())));
    EXPECT_EQ(modeOf(server->socketPath()) & 07777, 0600u);

    QSignalSpy received(server.get(), &DeepLinkServer::linkReceived);
    // The second link mixes a percent-encoded ü with a raw one, to show the server does no
    // decoding or re-encoding.
    const QStringList links{QStringLiteral("pelzu://device/Wake-Up?deviceId=3"),
                            QStringLiteral("pelzu://device/select?deviceId=7&note=B%C3%BCro-Büro")};
    for (const QString &link : links) {
        const ClientRun run = forward(link);
        EXPECT_EQ(run.exitCode, 0) << run.lines.join(QLatin1Char('|')).toStdString();
    }
    // Both signals were emitted while runClient kept the loop turning, so the spy already holds
    // them here.
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0][0].toString(), links[0]);
    EXPECT_EQ(received[1][0].toString(), links[1]) << "the text arrives unchanged, UTF-8 included";

    // Gone with its server: the socket, and so the way in.
    const QString socket = server->socketPath();
    // Destroying the server removes its socket file; a later client then finds no instance and
    // exits 1.
    server.reset();
    EXPECT_FALSE(QFile::exists(socket));
    const ClientRun after = forward(links[0]);
    EXPECT_EQ(after.exitCode, 1);
    EXPECT_EQ(after.lines, QStringList{QStringLiteral("error no running instance")});
}

// A later start without a link: the running instance is to show its window, and no link arrives.
TEST_F(DeepLinkServerTest, LaterStartWithoutALinkAsksTheRunningInstanceToShowItself)
{
    QString error;
    // Before any server exists, and with the folder not even created, the show request reports
    // NoRunningInstance.
    EXPECT_EQ(DeepLinkForwarder::showRunningInstance(&error, {folder, 1s}),
              DeepLinkForwarder::Outcome::NoRunningInstance);

    auto server = startServer();
    QSignalSpy shown(server.get(), &DeepLinkServer::showWindowRequested);
    QSignalSpy received(server.get(), &DeepLinkServer::linkReceived);
    const ClientRun run = runClient({QStringLiteral("show"), folder});
    EXPECT_EQ(run.exitCode, 0) << run.lines.join(QLatin1Char('|')).toStdString();
    // What it sends: an empty frame, answered like a link.
    EXPECT_EQ(exchange(server->socketPath(), frameOf(0, {})), QByteArray(1, DeepLinkProtocol::accepted));
    // Two requests: one from the client's "show" mode and one from the hand-made empty frame.
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(received.size(), 0);
}

TEST_F(DeepLinkServerTest, WithoutARunningInstanceTheLinkIsNotTaken)
{
    const QString link = QStringLiteral("pelzu://device/lock?deviceId=1");
    const QString socketPath = folder + QStringLiteral("/deep-links.sock");
    QString error;

    // No folder at all, then a folder without a socket.
    EXPECT_FALSE(DeepLinkForwarder::forwardToRunningInstance(link, &error, {folder, 1s}));
    EXPECT_EQ(error, QStringLiteral("no running instance"));
    ASSERT_TRUE(QDir().mkpath(folder));
    error.clear();
    EXPECT_FALSE(DeepLinkForwarder::forwardToRunningInstance(link, &error, {folder, 1s}));
    EXPECT_EQ(error, QStringLiteral("no running instance"));

    // A socket file left behind by an instance that died: nobody listens on it.
    {
        // Bound but never listened on and then closed, so a socket file remains that refuses every
        // connection, like one left by a dead process.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    }
    ASSERT_TRUE(S_ISSOCK(modeOf(socketPath)));
    error.clear();
    EXPECT_FALSE(DeepLinkForwarder::forwardToRunningInstance(link, &error, {folder, 1s}));
    EXPECT_EQ(error, QStringLiteral("no running instance"));

    // The next first instance replaces that stale socket.
    auto server = startServer();
    QSignalSpy received(server.get(), &DeepLinkServer::linkReceived);
    // The client succeeding proves startServer replaced the stale socket instead of failing on it.
    EXPECT_EQ(forward(link).exitCode, 0);
    EXPECT_EQ(received.size(), 1);
}

TEST_F(DeepLinkServerTest, OneInstanceServesTheFolder)
{
    auto first = startServer();
    {
        // The second server on the same folder must report AlreadyServed. Its destruction at the
        // end of the scope must leave the first server's socket in place, which the forward below
        // proves.
        DeepLinkServer second(DeepLinkServerOptions{folder});
        const auto error = second.listen();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, DeepLinkError::Code::AlreadyServed);
    } // leaving must not take the first one's socket with it

    QSignalSpy received(first.get(), &DeepLinkServer::linkReceived);
    EXPECT_EQ(forward(QStringLiteral("pelzu://device/sleep?deviceId=2")).exitCode, 0);
    EXPECT_EQ(received.size(), 1);

    first.reset();
    // After the first server is gone, a new server can listen on the same folder without error.
    DeepLinkServer next(DeepLinkServerOptions{folder});
    EXPECT_FALSE(next.listen()) << "the folder is free again once the first has gone";
}

TEST_F(DeepLinkServerTest, UnsafeFolderIsRefusedOnBothEnds)
{
    const QString elsewhere = _temporary.path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The folder path is made a symbolic link to another directory, which both the server and the
    // client must refuse.
    ASSERT_TRUE(QFile::link(elsewhere, folder));

    DeepLinkServer server(DeepLinkServerOptions{folder});
    const auto error = server.listen();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, DeepLinkError::Code::UnsafeFolder);
    // The refusal happens before anything is created, so no socket appears in the link's target.
    EXPECT_FALSE(QFile::exists(elsewhere + QStringLiteral("/deep-links.sock")));

    // A later start does not follow the link to whatever listens there.
    DeepLinkServer planted(DeepLinkServerOptions{elsewhere});
    ASSERT_FALSE(planted.listen());
    QSignalSpy received(&planted, &DeepLinkServer::linkReceived);
    const ClientRun run = forward(QStringLiteral("pelzu://device/lock?deviceId=1"));
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.lines.size(), 1);
    EXPECT_TRUE(run.lines[0].endsWith(QStringLiteral("is a symbolic link"))) << run.lines[0].toStdString();
    EXPECT_EQ(received.size(), 0);
}

TEST_F(DeepLinkServerTest, FolderOfAnotherUserIsRefusedOnBothEnds)
{
    PELZU_REQUIRE_OR_SKIP(testsupport::isRoot(), "needs root to give a folder to another user");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder is handed to another uid and gid; the server refuses to listen there and the
    // forwarder refuses to connect.
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);

    DeepLinkServer server(DeepLinkServerOptions{folder});
    const auto error = server.listen();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, DeepLinkError::Code::UnsafeFolder);

    QString why;
    EXPECT_FALSE(DeepLinkForwarder::forwardToRunningInstance(QStringLiteral("pelzu://device/lock?deviceId=1"), &why,
                                                             {folder, 1s}));
    EXPECT_TRUE(why.endsWith(QStringLiteral("folder belongs to another user"))) << why.toStdString();
}

TEST_F(DeepLinkServerTest, OnlyWholeFramesOfBoundedSizeAreTaken)
{
    auto server = startServer();
    QSignalSpy received(server.get(), &DeepLinkServer::linkReceived);
    const QByteArray accepted(1, DeepLinkProtocol::accepted);
    // Exactly maxLinkBytes bytes: "pelzu:" is 6 bytes, plus maxLinkBytes - 6 copies of 'a'.
    const QByteArray longest = "pelzu:" + QByteArray(DeepLinkProtocol::maxLinkBytes - 6, 'a');

    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool taken;
    };
    // Only the first case is taken. For example, "one byte too long" declares maxLinkBytes + 1,
    // "huge declared length" declares the largest quint32, and "cut UTF-8 sequence" ends on a lead
    // byte with nothing after it. The NUL case uses the sized QByteArray constructor so the
    // trailing NUL is kept.
    const Case cases[] = {
        {"longest link", frameOf(quint32(longest.size()), longest), true},
        {"one byte too long", frameOf(quint32(longest.size() + 1), longest + 'a'), false},
        {"huge declared length", frameOf(0xffffffffu, "pelzu://device"), false},
        {"not UTF-8", frameOf(3, "\xff\xfe\x41"), false},
        {"cut UTF-8 sequence", frameOf(2, "a\xc3"), false},
        {"bytes after the frame", frameOf(9, "pelzu://aX"), false},
        {"another scheme", frameOf(31, "https://device/lock?deviceId=12"), false},
        {"control character", frameOf(32, "pelzu://device/lock?deviceId=12\x01"), false},
        {"NUL", frameOf(32, QByteArray("pelzu://device/lock?deviceId=12\0", 32)), false},
        {"byte-order mark alone", frameOf(3, "\xef\xbb\xbf"), false},
        {"byte-order mark before a link", frameOf(34, "\xef\xbb\xbfpelzu://device/lock?deviceId=12"), false},
    };
    int expectedLinks = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses its own connection. A taken frame is answered with the accepted byte; a
        // refused one is closed with no answer at all.
        const QByteArray answer = exchange(server->socketPath(), c.bytes);
        EXPECT_EQ(answer, c.taken ? accepted : QByteArray());
        // Counting alongside the cases lets each one be checked on its own, not just the total.
        expectedLinks += c.taken ? 1 : 0;
        EXPECT_EQ(received.size(), expectedLinks);
    }
    // Only "longest link" was taken, so it is the sole entry in the spy.
    EXPECT_EQ(received[0][0].toString(), QString::fromLatin1(longest));
    QString error;

    // Nor does a link the running instance would refuse.
    for (const QString &refused : {QStringLiteral("https://device/shutdown?deviceId=1"),
                                   QStringLiteral("pelzu://device/shutdown?deviceId=1\x7f")}) {
        // Another scheme and a DEL character are refused; the spy count shows nothing reached the
        // server.
        EXPECT_EQ(DeepLinkForwarder::forward(refused, &error, {folder, 1s}), DeepLinkForwarder::Outcome::Refused);
        EXPECT_EQ(received.size(), expectedLinks);
    }

    // A link over the bound does not even leave the later start.
    EXPECT_FALSE(DeepLinkForwarder::forwardToRunningInstance(QString(DeepLinkProtocol::maxLinkBytes + 1, u'a'), &error,
                                                             {folder, 1s}));
    EXPECT_TRUE(error.endsWith(QStringLiteral("is too long"))) << error.toStdString();
}

TEST_F(DeepLinkServerTest, ConnectionThatStallsIsClosedAfterTheTimeOut)
{
    auto server = startServer(); // 300 ms to send a whole frame
    QSignalSpy received(server.get(), &DeepLinkServer::linkReceived);
    // Declares 20 bytes but sends only 10, so the frame never completes and the 300 ms read
    // time-out must close it; the 3 s bound leaves room for that.
    const QByteArray half = frameOf(20, "pelzu://de");
    EXPECT_EQ(exchange(server->socketPath(), half, 3s), QByteArray());
    EXPECT_EQ(received.size(), 0);
}

TEST_F(DeepLinkServerTest, LockFilePlantedByAnotherUserIsNotTakenForARunningInstance)
{
    PELZU_REQUIRE_OR_SKIP(testsupport::isRoot(), "needs root to plant a file of another user");
    // The folder was open to everyone, and someone else left a lock there and holds it.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    const QByteArray lock = QFile::encodeName(folder + QStringLiteral("/deep-links.lock"));
    // The lock file is created, given to another uid and gid, and exclusively flocked without
    // blocking, so it looks held by a foreign running instance.
    const int planted = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(planted, 0);
    ASSERT_EQ(::fchown(planted, 65534, 65534), 0);
    ASSERT_EQ(::flock(planted, LOCK_EX | LOCK_NB), 0);

    DeepLinkServer server(DeepLinkServerOptions{folder});
    const auto error = server.listen();
    ::close(planted);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, DeepLinkError::Code::UnsafeFolder) << error->reason.toStdString();
    EXPECT_TRUE(error->reason.contains(QStringLiteral("deep-links.lock belongs to another user")))
        << error->reason.toStdString();
}

// A TMPDIR that names no folder is not replaced by another place (the root folder, as a
// resolved path of nothing would give): the folder cannot be made, and listening says where.
TEST_F(DeepLinkServerTest, WithAMissingTemporaryFolderThereIsNoRuntimeFolder)
{
    testsupport::ScopedEnvironment env;
    // ScopedEnvironment restores both variables when the test ends; its setters chain.
    env.unset("XDG_RUNTIME_DIR").set("TMPDIR", "/nonexistent-pelzu-tmp");
    const QString missing = DeepLinkSocketFolder::defaultPath();
    // Without XDG_RUNTIME_DIR the default is $TMPDIR/pelzu-<effective uid>, even when TMPDIR does
    // not exist.
    EXPECT_EQ(missing, QStringLiteral("/nonexistent-pelzu-tmp/pelzu-%1").arg(::geteuid()));

    DeepLinkServer server(DeepLinkServerOptions{missing});
    const auto error = server.listen();
    ASSERT_TRUE(error);
    // The reason starts with the folder path, so the failure names where it tried.
    EXPECT_TRUE(error->reason.startsWith(missing + QStringLiteral(": cannot create folder")))
        << error->reason.toStdString();

    env.set("TMPDIR", "relative/tmp"); // not absolute: the system's temporary folder
    EXPECT_EQ(DeepLinkSocketFolder::defaultPath(), QStringLiteral("/tmp/pelzu-%1").arg(::geteuid()));
}

TEST_F(DeepLinkServerTest, WithoutARuntimeFolderOfTheSessionAPrivateOneIsUsed)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    // The old values are saved so they can be restored by hand. isNull tells unset from
    // set-but-empty, so variables that were unset are unset again rather than left as "".
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tmp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const QString fallback = DeepLinkSocketFolder::defaultPath();
    qputenv("XDG_RUNTIME_DIR", "relative/run"); // not absolute: not used either
    const QString relative = DeepLinkSocketFolder::defaultPath();
    // The environment is restored before any assertion, so an ASSERT's early return cannot leave
    // it changed for later tests.
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("TMPDIR", tmp);
    if (runtime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    if (tmp.isNull())
        qunsetenv("TMPDIR");

    EXPECT_EQ(fallback, temporary.path() + QStringLiteral("/pelzu-%1").arg(::geteuid()));
    // A relative XDG_RUNTIME_DIR is ignored just like an unset one, giving the same TMPDIR-based
    // path.
    EXPECT_EQ(relative, fallback);
    {
        DeepLinkServer server(DeepLinkServerOptions{fallback});
        ASSERT_FALSE(server.listen());
        // Listen creates the fallback folder with mode 0700.
        EXPECT_EQ(modeOf(fallback) & 07777, 0700u);
        QSignalSpy received(&server, &DeepLinkServer::linkReceived);
        const ClientRun run =
            runClient({QStringLiteral("forward"), fallback, QStringLiteral("pelzu://device/lock?deviceId=1")});
        EXPECT_EQ(run.exitCode, 0) << run.lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(received.size(), 1);
    }

    // Someone else's folder of that name is refused, and says so.
    if (testsupport::isRoot()) {
        ASSERT_EQ(::chown(QFile::encodeName(fallback).constData(), 65534, 65534), 0);
        DeepLinkServer server(DeepLinkServerOptions{fallback});
        const auto error = server.listen();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, DeepLinkError::Code::UnsafeFolder);
        EXPECT_TRUE(error->reason.endsWith(QStringLiteral("folder belongs to another user")))
            << error->reason.toStdString();
    }
}

TEST_F(DeepLinkServerTest, PeersOverTheCapAreTurnedAwayAndTheRestServed)
{
    DeepLinkServerOptions options;
    // The 10 s time-out keeps silent holders from being dropped by the time-out during the test.
    options.readTimeout = 10s;
    options.maxConnections = 2;
    auto server = startServer(options);
    QSignalSpy received(server.get(), &DeepLinkServer::linkReceived);

    // Two peers that connect and say nothing hold the two places.
    const int holders[] = {connectTo(server->socketPath()), connectTo(server->socketPath())};
    ASSERT_GE(holders[0], 0);
    ASSERT_GE(holders[1], 0);
    // Gives the server time to accept both holders before the third peer arrives.
    testsupport::runFor(100ms);
    const int extra = connectTo(server->socketPath());
    ASSERT_GE(extra, 0);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(answerOn(extra), QByteArray("closed"));
    // Well under the 10 s time-out, so the close comes from the connection cap, not from a read
    // time-out.
    EXPECT_LT(clock.elapsed(), 2000) << "turned away at once, not after the read time-out";
    ::close(extra);

    // A place that frees up is served again.
    ::close(holders[0]);
    // Lets the server notice the closed holder and free its place before the client connects.
    testsupport::runFor(100ms);
    EXPECT_EQ(forward(QStringLiteral("pelzu://device/lock?deviceId=1")).exitCode, 0);
    EXPECT_EQ(received.size(), 1);
    ::close(holders[1]);
}

TEST_F(DeepLinkServerTest, AcceptingResumesWhenDescriptorsReturn)
{
    // The folder is left empty because startServer fills it in; the 10 s time-out keeps the
    // waiting peer from being dropped by the time-out.
    auto server = startServer(DeepLinkServerOptions{{}, 10s});
    QSignalSpy received(server.get(), &DeepLinkServer::linkReceived);
    const int client = connectTo(server->socketPath());
    ASSERT_GE(client, 0);

    // Use up every descriptor the process may have, then let the client knock.
    testsupport::DescriptorExhaustion exhaustion;
    ASSERT_GT(exhaustion.taken(), 0);
    const QByteArray frame = DeepLinkProtocol::encode(QStringLiteral("pelzu://device/wake-up?deviceId=4")).value();
    ASSERT_EQ(::send(client, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL), frame.size());
    testsupport::runFor(300ms);
    // The count is read before release, so it reflects only the time without descriptors.
    const qsizetype takenWithoutDescriptors = received.size();
    // Released right after the count is read, so the later steps, including starting a client
    // process, have descriptors again.
    exhaustion.release();
    EXPECT_EQ(takenWithoutDescriptors, 0) << "no descriptor to take the peer with";
    EXPECT_TRUE(exhaustion.messages().join(u'\n').contains(QStringLiteral("cannot accept")))
        << exhaustion.messages().join(u'\n').toStdString();

    // The waiting peer is served, and so are later ones.
    EXPECT_EQ(answerOn(client), QByteArray(1, DeepLinkProtocol::accepted));
    ::close(client);
    EXPECT_EQ(forward(QStringLiteral("pelzu://device/lock?deviceId=5")).exitCode, 0);
    ASSERT_EQ(received.size(), 2);
    // The peer that waited through the exhaustion is served first.
    EXPECT_EQ(received[0][0].toString(), QStringLiteral("pelzu://device/wake-up?deviceId=4"));
}

TEST_F(DeepLinkServerTest, PeerOfAnotherUserIsRefused)
{
    PELZU_REQUIRE_OR_SKIP(testsupport::isRoot(), "needs root to run the client as another user");
    auto server = startServer();
    QSignalSpy received(server.get(), &DeepLinkServer::linkReceived);
    // Open the way on purpose, so that only the credential check stands between nobody and the server.
    ASSERT_EQ(::chmod(QFile::encodeName(_temporary.path()).constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(server->socketPath()).constData(), 0666), 0);
    // The build tree may lie where nobody cannot go; a copy in the opened folder can be run.
    const QString clientCopy = _temporary.path() + QStringLiteral("/client");
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(clientProgram), clientCopy));
    ASSERT_EQ(::chmod(QFile::encodeName(clientCopy).constData(), 0755), 0);

    // Client mode "raw" takes the frame as hex and prints "connected" and then "ack" or "closed".
    const QString frame = QString::fromLatin1(frameOf(31, "pelzu://device/lock?deviceId=12").toHex());
    // Runs the client under uid and gid 65534 with no supplementary groups.
    const QStringList asNobody{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                               QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
    const ClientRun stranger = runClient({QStringLiteral("raw"), server->socketPath(), frame}, asNobody, clientCopy);
    EXPECT_EQ(stranger.lines, (QStringList{QStringLiteral("connected"), QStringLiteral("closed")}))
        << "the socket must be reachable, or this proves nothing";
    // The peer connected but was closed without an answer, and no link was delivered.
    EXPECT_EQ(received.size(), 0);

    // The same bytes from this user are taken.
    const ClientRun same = runClient({QStringLiteral("raw"), server->socketPath(), frame});
    // The same bytes from the test's own user are answered "ack".
    EXPECT_EQ(same.lines, (QStringList{QStringLiteral("connected"), QStringLiteral("ack")}));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toString(), QStringLiteral("pelzu://device/lock?deviceId=12"));
}

} // namespace
