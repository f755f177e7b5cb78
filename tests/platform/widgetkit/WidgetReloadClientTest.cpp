/*
 * Tests WidgetReloadClient and the message encoding against plain POSIX sockets, with no Qt event
 * loop. It covers the exact frame bytes, one connection per request, and the noWidgetHost error
 * when the socket is missing, stale, or in a folder that does not exist. It also covers the
 * foreignPeer error when the listening socket belongs to another user. Listener binds a Unix
 * socket and reads each accepted connection until the peer closes it, so the client must close
 * after writing or acceptAndRead blocks.
 */
#include "platform/widgetkit/WidgetReloadClient.h"
#include "platform/widgetkit/WidgetHostMessage.h"

#include "support/Environment.h"
#include "support/FdCount.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::widgetkit;

namespace {

sockaddr_un socketAddress(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // Copies at most sizeof sun_path - 1 bytes, so a longer path is cut short and the zeroed
    // struct keeps the terminating zero.
    std::memcpy(address.sun_path, native.constData(), std::min(sizeof address.sun_path - 1, size_t(native.size())));
    return address;
}

// A widget host stand-in: a listening socket read without an event loop.
class Listener
{
public:
    explicit Listener(const QString &path)
        : Listener(socketAddress(path))
    {
    }
    explicit Listener(sockaddr_un address)
    {
        _fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Any failed step leaves _listening false; a descriptor whose bind failed stays open until
        // the destructor.
        _listening = _fd >= 0 && ::bind(_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                     ::listen(_fd, 8) == 0;
    }
    ~Listener()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    bool listening() const { return _listening; }
    int fd() const { return _fd; }

    // What one connection carried, up to its end.
    QByteArray acceptAndRead()
    {
        const int connection = ::accept(_fd, nullptr, nullptr);
        if (connection < 0)
            return {};
        QByteArray all;
        char buffer[256];
        // Reads until end of stream, so it returns only after the client closes its side.
        for (ssize_t n; (n = ::read(connection, buffer, sizeof buffer)) > 0;)
            all.append(buffer, n);
        ::close(connection);
        return all;
    }

    // Closing the descriptor leaves the socket file on disk, which is how the stale-socket case
    // gets a path that nobody listens on.
    void close()
    {
        ::close(_fd);
        _fd = -1;
    }

private:
    int _fd = -1;
    bool _listening = false;
};

} // namespace

TEST(WidgetHostMessage, TextsAreTheContractBothEndsUse)
{
    // One frame each: the text's size in four big-endian bytes, then the text.
    EXPECT_EQ(encode(WidgetHostMessage::reloadAllControls), QByteArray("\0\0\0\x13reload all controls", 23));
    EXPECT_EQ(encode(WidgetHostMessage::reloadAllTimelines), QByteArray("\0\0\0\x14reload all timelines", 24));
    EXPECT_EQ(decodeWidgetHostMessage("reload all controls"), WidgetHostMessage::reloadAllControls);
    EXPECT_EQ(decodeWidgetHostMessage("reload all timelines"), WidgetHostMessage::reloadAllTimelines);
    // Matching is exact: an empty text, a trailing newline, a change of case and a prefix all
    // decode to nothing.
    for (const char *other : {"", "reload all controls\n", "Reload all controls", "reload all"})
        EXPECT_EQ(decodeWidgetHostMessage(other), std::nullopt) << other;
}

TEST(WidgetReloadClient, EachRequestIsOneFrameOnItsOwnConnection)
{
    QTemporaryDir folder;
    Listener host(WidgetHostSocket::path(folder.path()));
    ASSERT_TRUE(host.listening());
    const WidgetReloadClient client(folder.path());

    EXPECT_EQ(client.reloadAllControls(), std::nullopt);
    // The client call has already returned before accept runs; the listen backlog of 8 holds the
    // connection in the meantime.
    EXPECT_EQ(host.acceptAndRead(), encode(WidgetHostMessage::reloadAllControls));
    EXPECT_EQ(client.reloadAllTimelines(), std::nullopt);
    EXPECT_EQ(host.acceptAndRead(), encode(WidgetHostMessage::reloadAllTimelines));
}

TEST(WidgetReloadClient, WithoutAWidgetHostTheRequestIsDroppedAndNothingLeaks)
{
    QTemporaryDir folder;
    const int descriptors = testsupport::openFileDescriptorCount();
    const WidgetReloadClient client(folder.path());

    const auto missing = client.reloadAllControls();
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind, WidgetReloadError::Kind::noWidgetHost);

    // A socket left behind by a widget host that has gone.
    {
        Listener gone(WidgetHostSocket::path(folder.path()));
        ASSERT_TRUE(gone.listening());
        gone.close();
    }
    ASSERT_TRUE(QFile::exists(WidgetHostSocket::path(folder.path())));
    const auto stale = client.reloadAllControls();
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->kind, WidgetReloadError::Kind::noWidgetHost);

    const auto nowhere = WidgetReloadClient(folder.path() + QStringLiteral("/no/such/folder")).reloadAllTimelines();
    ASSERT_TRUE(nowhere);
    EXPECT_EQ(nowhere->kind, WidgetReloadError::Kind::noWidgetHost);
    // Checked after all three failures, so none of them may leave a descriptor open.
    EXPECT_EQ(testsupport::openFileDescriptorCount(), descriptors);
}

TEST(WidgetReloadClient, ASocketOfAnotherUserHearsNothing)
{
    PELZU_REQUIRE_OR_SKIP(testsupport::isRoot(), "needs root to listen as another user");
    QTemporaryDir folder;
    // Open the way on purpose, so only the peer check stands between the two users.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
    const sockaddr_un address = socketAddress(WidgetHostSocket::path(folder.path()));

    // ready tells the parent that the child is listening; report carries the child's byte count
    // back once its connection ends.
    int ready[2];
    int report[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves only through _exit, so gtest's state and the exit handlers copied from the
    // parent never run in it.
    if (child == 0) {
        // System calls only: listen as nobody, then report how many bytes one connection brought.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        Listener stranger(address);
        const char ok = stranger.listening() ? 1 : 0;
        if (::write(ready[1], &ok, 1) != 1 || !ok)
            ::_exit(3);
        // If accept fails, the read loop is skipped and 0 is reported.
        const int connection = ::accept(stranger.fd(), nullptr, nullptr);
        long total = 0;
        char buffer[256];
        for (ssize_t n; connection >= 0 && (n = ::read(connection, buffer, sizeof buffer)) > 0;)
            total += n;
        ::_exit(::write(report[1], &total, sizeof total) == sizeof total ? 0 : 4);
    }
    ::close(ready[1]);
    ::close(report[1]);
    // The parent has closed its write ends, so if the child exits before writing, this read
    // returns 0 instead of blocking.
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);

    // The client must see that the peer's user differs and send nothing, which the child's zero
    // count confirms.
    const auto refused = WidgetReloadClient(folder.path()).reloadAllControls();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, WidgetReloadError::Kind::foreignPeer);

    long total = -1;
    EXPECT_EQ(::read(report[0], &total, sizeof total), ssize_t(sizeof total));
    EXPECT_EQ(total, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(ready[0]);
    ::close(report[0]);
}
