#include "platform/plugins/deep_links/DeepLinkServer.h"
#include "platform/plugins/deep_links/DeepLinkForwarder.h"
#include "platform/plugins/deep_links/DeepLinkProtocol.h"
#include "support/Environment.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace platform::plugins;
using namespace std::chrono_literals;
using testsupport::runUntil;

namespace {

constexpr auto clientProgram = DEEP_LINK_CLIENT_PATH;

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

struct ClientRun
{
    int exitCode = -1;
    QStringList lines;
};

class DeepLinkServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_temporary.isValid());
        folder = _temporary.path() + QStringLiteral("/pelzu");
    }

    std::unique_ptr<DeepLinkServer> startServer()
    {
        auto server = std::make_unique<DeepLinkServer>(DeepLinkServerOptions{folder, 300ms});
        const auto error = server->listen();
        EXPECT_FALSE(error) << error->reason.toStdString();
        return server;
    }

    // Runs the client to its end while this process's event loop keeps serving.
    ClientRun runClient(const QStringList &args, const QStringList &wrapper = {}, const QString &program = {})
    {
        const QString client = program.isEmpty() ? QString::fromUtf8(clientProgram) : program;
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (wrapper.isEmpty())
            process.start(client, args);
        else
            process.start(wrapper.first(), wrapper.mid(1) + QStringList{client} + args);
        EXPECT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
        EXPECT_TRUE(runUntil([&] { return process.state() == QProcess::NotRunning; }));
        ClientRun run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return run;
    }

    ClientRun forward(const QString &link) { return runClient({QStringLiteral("forward"), folder, link}); }

    // Sends `bytes` from this process and gives what came back before the server closed.
    QByteArray exchange(const QString &socketPath, const QByteArray &bytes, std::chrono::milliseconds bound = 5s)
    {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        EXPECT_TRUE(socket.waitForConnected(1000));
        socket.write(bytes);
        QByteArray answer;
        QObject::connect(&socket, &QLocalSocket::readyRead, &socket, [&] { answer += socket.readAll(); });
        EXPECT_TRUE(runUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, bound))
            << "the server must close every connection";
        return answer + socket.readAll();
    }

    QTemporaryDir _temporary;
    QString folder;
};

TEST_F(DeepLinkServerTest, LaterStartHandsItsLinkToTheRunningInstanceAndLeaves)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    auto server = startServer();
    EXPECT_EQ(modeOf(folder) & 07777, 0700u) << "a wider folder is narrowed";
    EXPECT_TRUE(S_ISSOCK(modeOf(server->socketPath())));
    EXPECT_EQ(modeOf(server->socketPath()) & 07777, 0600u);

    QSignalSpy received(server.get(), &DeepLinkServer::linkReceived);
    const QStringList links{QStringLiteral("pelzu://device/Wake-Up?deviceId=3"),
                            QStringLiteral("pelzu://device/select?deviceId=7&note=B%C3%BCro-Büro")};
    for (const QString &link : links) {
        const ClientRun run = forward(link);
        EXPECT_EQ(run.exitCode, 0) << run.lines.join(QLatin1Char('|')).toStdString();
    }
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0][0].toString(), links[0]);
    EXPECT_EQ(received[1][0].toString(), links[1]) << "the text arrives unchanged, UTF-8 included";

    // Gone with its server: the socket, and so the way in.
    const QString socket = server->socketPath();
    server.reset();
    EXPECT_FALSE(QFile::exists(socket));
    const ClientRun after = forward(links[0]);
    EXPECT_EQ(after.exitCode, 1);
    EXPECT_EQ(after.lines, QStringList{QStringLiteral("error no running instance")});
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
    EXPECT_EQ(forward(link).exitCode, 0);
    EXPECT_EQ(received.size(), 1);
}

TEST_F(DeepLinkServerTest, OneInstanceServesTheFolder)
{
    auto first = startServer();
    {
        DeepLinkServer second(DeepLinkServerOptions{folder});
        const auto error = second.listen();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, DeepLinkError::Code::AlreadyServed);
    } // leaving must not take the first one's socket with it

    QSignalSpy received(first.get(), &DeepLinkServer::linkReceived);
    EXPECT_EQ(forward(QStringLiteral("pelzu://device/sleep?deviceId=2")).exitCode, 0);
    EXPECT_EQ(received.size(), 1);

    first.reset();
    DeepLinkServer next(DeepLinkServerOptions{folder});
    EXPECT_FALSE(next.listen()) << "the folder is free again once the first has gone";
}

TEST_F(DeepLinkServerTest, UnsafeFolderIsRefusedOnBothEnds)
{
    const QString elsewhere = _temporary.path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, folder));

    DeepLinkServer server(DeepLinkServerOptions{folder});
    const auto error = server.listen();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, DeepLinkError::Code::UnsafeFolder);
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
    const QByteArray longest(DeepLinkProtocol::maxLinkBytes, 'a');

    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool taken;
    };
    const Case cases[] = {
        {"longest link", frameOf(quint32(longest.size()), longest), true},
        {"one byte too long", frameOf(quint32(longest.size() + 1), longest + 'a'), false},
        {"huge declared length", frameOf(0xffffffffu, "pelzu://device"), false},
        {"empty link", frameOf(0, {}), false},
        {"not UTF-8", frameOf(3, "\xff\xfe\x41"), false},
        {"cut UTF-8 sequence", frameOf(2, "a\xc3"), false},
        {"bytes after the frame", frameOf(5, "pelzuX"), false},
    };
    int expectedLinks = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray answer = exchange(server->socketPath(), c.bytes);
        EXPECT_EQ(answer, c.taken ? accepted : QByteArray());
        expectedLinks += c.taken ? 1 : 0;
        EXPECT_EQ(received.size(), expectedLinks);
    }
    EXPECT_EQ(received[0][0].toString(), QString::fromLatin1(longest));

    // A link over the bound does not even leave the later start.
    QString error;
    EXPECT_FALSE(DeepLinkForwarder::forwardToRunningInstance(QString(DeepLinkProtocol::maxLinkBytes + 1, u'a'), &error,
                                                             {folder, 1s}));
    EXPECT_EQ(error, QStringLiteral("link is too long"));
}

TEST_F(DeepLinkServerTest, ConnectionThatStallsIsClosedAfterTheTimeOut)
{
    auto server = startServer(); // 300 ms to send a whole frame
    QSignalSpy received(server.get(), &DeepLinkServer::linkReceived);
    const QByteArray half = frameOf(20, "pelzu://de");
    EXPECT_EQ(exchange(server->socketPath(), half, 3s), QByteArray());
    EXPECT_EQ(received.size(), 0);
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

    const QString frame = QString::fromLatin1(frameOf(31, "pelzu://device/lock?deviceId=12").toHex());
    const QStringList asNobody{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                               QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
    const ClientRun stranger = runClient({QStringLiteral("raw"), server->socketPath(), frame}, asNobody, clientCopy);
    EXPECT_EQ(stranger.lines, (QStringList{QStringLiteral("connected"), QStringLiteral("closed")}))
        << "the socket must be reachable, or this proves nothing";
    EXPECT_EQ(received.size(), 0);

    // The same bytes from this user are taken.
    const ClientRun same = runClient({QStringLiteral("raw"), server->socketPath(), frame});
    EXPECT_EQ(same.lines, (QStringList{QStringLiteral("connected"), QStringLiteral("ack")}));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toString(), QStringLiteral("pelzu://device/lock?deviceId=12"));
}

} // namespace
