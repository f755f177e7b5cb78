/*
 * Tests LocalSocketServer over a real Unix domain socket in a temporary folder, with a raw
 * non-blocking client running in the same process. On the wire, a frame is a 4-byte big-endian
 * payload length followed by the payload, as framed() builds it. The fixture starts one server per
 * test and records each connection's close reason through its closed signal. The tests drive
 * progress with runFor and runUntil, which turn the Qt event loop; the server's reads, writes and
 * timers only act while that loop turns.
 */
#include "platform/localsocket/LocalSocketServer.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform::localsocket;
using namespace std::chrono_literals;
using testsupport::runFor;
using testsupport::runUntil;

namespace {

QByteArray framed(const QByteArray &payload)
{
    // Example: the payload "first" becomes 00 00 00 05 followed by its five bytes, and an empty
    // payload is just four zero bytes.
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), bytes.data());
    return bytes + payload;
}

// A peer in this process on a plain non-blocking socket.
class Client
{
public:
    explicit Client(const QString &socketPath)
    {
        // Connects while the socket still blocks and only then sets O_NONBLOCK. A failure at any
        // step leaves connected() false.
        _fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        _connected = _fd >= 0 && ::connect(_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
                     ::fcntl(_fd, F_SETFL, O_NONBLOCK) == 0;
    }
    ~Client()
    {
        if (_fd >= 0)
            ::close(_fd);
    }

    bool connected() const { return _connected; }
    void send(const QByteArray &bytes)
    {
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE.
        // The whole buffer must go out in one call.
        ASSERT_EQ(::send(_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL), bytes.size());
    }

    // Everything the server sent until it closed, running the event loop; `closed` tells whether it did.
    QByteArray receiveUntilClosed(bool &closed, std::chrono::milliseconds bound = 5s)
    {
        // Each poll drains what is available. It returns true once recv reports an orderly close
        // (0) or a hard error. It returns false on EAGAIN or EINTR, so runUntil keeps turning the
        // event loop until bound runs out.
        closed = runUntil(
            [&] {
                char buffer[4096];
                for (;;) {
                    const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
                    if (n > 0) {
                        _received.append(buffer, n);
                        continue;
                    }
                    return n == 0 || (errno != EAGAIN && errno != EINTR);
                }
            },
            bound);
        // _received accumulates across calls, so a later call also returns bytes received earlier.
        return _received;
    }

private:
    int _fd = -1;
    bool _connected = false;
    QByteArray _received;
};

class LocalSocketServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_temporary.isValid());
        // The folder does not exist yet. One test creates it itself before starting a server, to
        // plant a file in it.
        folder = _temporary.path() + QStringLiteral("/pelzu");
    }

    // A server named "test" that records every connection's close reason.
    std::unique_ptr<LocalSocketServer> start(const LocalSocketLimits &limits = {})
    {
        auto server =
            std::make_unique<LocalSocketServer>(LocalSocketServer::Options{folder, QStringLiteral("test"), limits});
        const auto error = server->listen();
        EXPECT_FALSE(error) << error->reason.toStdString();
        // peer is the context object, so the recording connection goes away with the connection
        // itself.
        QObject::connect(server.get(), &LocalSocketServer::newConnection, server.get(), [this](LocalConnection *peer) {
            QObject::connect(peer, &LocalConnection::closed, peer,
                             [this](LocalConnection::CloseReason reason) { reasons.push_back(reason); });
        });
        return server;
    }

    QTemporaryDir _temporary;
    QString folder;
    std::vector<LocalConnection::CloseReason> reasons;
};

TEST_F(LocalSocketServerTest, FramesArriveWholeHoweverTheyAreSplitAndAnswersReachThePeerBeforeTheClose)
{
    auto server = start();
    EXPECT_EQ(QFileInfo(server->socketPath()).fileName(), QStringLiteral("test.sock"));
    QList<QByteArray> frames;
    QObject::connect(server.get(), &LocalSocketServer::newConnection, server.get(), [&](LocalConnection *peer) {
        QObject::connect(peer, &LocalConnection::frameReceived, peer, [&frames, peer](const QByteArray &payload) {
            frames << payload;
            if (payload == "bye") {
                // sendFrame adds the length prefix and write sends raw bytes. closeAfterWriting
                // must deliver both before closing, which the expected framed("answer") + "!"
                // checks.
                peer->sendFrame("answer");
                peer->write("!");
                peer->closeAfterWriting();
            }
        });
    });

    Client client(server->socketPath());
    ASSERT_TRUE(client.connected());
    // The frames take 9, 4, 70004 and 7 bytes, 70024 in all. They are sent in eleven slices of up
    // to 7000 bytes with event-loop turns between them. The first slice holds both small frames,
    // the large frame's header and the start of its payload, so a frame spans many reads.
    const QByteArray stream = framed("first") + framed({}) + framed(QByteArray(70000, 'z')) + framed("bye");
    for (qsizetype at = 0; at < stream.size(); at += 7000) {
        client.send(stream.mid(at, 7000));
        runFor(5ms);
    }
    bool closed = false;
    EXPECT_EQ(client.receiveUntilClosed(closed), framed("answer") + "!");
    EXPECT_TRUE(closed);
    EXPECT_EQ(frames, (QList<QByteArray>{"first", {}, QByteArray(70000, 'z'), "bye"}));
    // A close the server starts after writing is reported as Closed, and the connection is then no
    // longer counted.
    ASSERT_TRUE(runUntil([&] { return reasons.size() == 1; }));
    EXPECT_EQ(reasons[0], LocalConnection::CloseReason::Closed);
    EXPECT_EQ(server->connectionCount(), 0);
}

TEST_F(LocalSocketServerTest, PeersThatBreakTheLimitsAreDropped)
{
    LocalSocketLimits limits;
    limits.maxFramePayload = 1000;
    limits.frameTimeout = 200ms;
    limits.idleTimeout = 400ms;
    auto server = start(limits);

    struct Case
    {
        const char *name;
        QByteArray bytes;
        LocalConnection::CloseReason reason;
    };
    // 1001 bytes exceeds the 1000-byte cap. The second case is a header plus two of the four
    // payload bytes (6 bytes), which stalls mid-frame past 200ms. Sending nothing runs into the
    // 400ms idle timeout. The last client closes its end when its destructor runs at the end of
    // the inner block.
    const Case cases[] = {
        {"frame over the cap", framed(QByteArray(1001, 'x')), LocalConnection::CloseReason::FrameTooLarge},
        {"frame left unfinished", framed("whole") + framed("half").left(6),
         LocalConnection::CloseReason::FrameTimedOut},
        {"no whole frame in time", {}, LocalConnection::CloseReason::IdleTimedOut},
        {"peer that leaves", framed("whole"), LocalConnection::CloseReason::PeerClosed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case waited for its reason, so after clearing, reasons holds only this
        // client's close.
        reasons.clear();
        {
            Client client(server->socketPath());
            ASSERT_TRUE(client.connected());
            if (!c.bytes.isEmpty())
                client.send(c.bytes);
            if (c.reason != LocalConnection::CloseReason::PeerClosed) {
                bool closed = false;
                client.receiveUntilClosed(closed, 3s);
                EXPECT_TRUE(closed);
            } else {
                // Gives the server time to read the whole frame before the client closes, so the
                // close comes between frames.
                runFor(50ms);
            }
        }
        ASSERT_TRUE(runUntil([&] { return !reasons.empty(); }));
        EXPECT_EQ(reasons[0], c.reason);
    }
}

TEST_F(LocalSocketServerTest, SomethingElseAtTheSocketPathIsLeftAloneAndRefused)
{
    // Creates the folder with owner-only permissions, then puts a regular file where the socket
    // would go.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    QFile planted(folder + QStringLiteral("/test.sock"));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("data");
    planted.close();

    LocalSocketServer server({folder, QStringLiteral("test"), {}});
    const auto error = server.listen();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, LocalServerError::Code::UnsafeFolder);
    EXPECT_TRUE(error->reason.endsWith(QStringLiteral("is not a socket of ours"))) << error->reason.toStdString();
    // listen neither removed nor replaced the planted file.
    EXPECT_TRUE(QFile::exists(planted.fileName()));
    EXPECT_FALSE(server.isListening());
}

} // namespace
