// A later start of the program, in a process of its own.
//
//   deep_link_client forward <folder> <link> [timeout ms]
//     hands <link> on with DeepLinkForwarder; exits 0 when a running instance took it, else prints
//     "error <reason>" and exits 1
//   deep_link_client show <folder>
//     a start without a link: asks the running instance to show its window; exits 0 when it took the
//     request, else prints "error <reason>" and exits 1
//   deep_link_client raw <socket path> <frame in hex>
//     sends the bytes as they are, without the forwarder's checks; prints "connected" (or
//     "connect-failed"), then "ack" when the accepted byte comes back or "closed" when it does not

#include "platform/plugins/deep_links/DeepLinkForwarder.h"
#include "platform/plugins/deep_links/DeepLinkProtocol.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

int forward(const QString &folder, const QString &link, const QString &timeout)
{
    platform::plugins::DeepLinkForwarderOptions options{folder};
    if (!timeout.isEmpty())
        options.timeout = std::chrono::milliseconds(timeout.toInt());
    QString error;
    if (platform::plugins::DeepLinkForwarder::forwardToRunningInstance(link, &error, options))
        return 0;
    say(QStringLiteral("error ") + error);
    return 1;
}

int show(const QString &folder)
{
    QString error;
    if (platform::plugins::DeepLinkForwarder::showRunningInstance(&error, {folder}) ==
        platform::plugins::DeepLinkForwarder::Outcome::Taken)
        return 0;
    say(QStringLiteral("error ") + error);
    return 1;
}

int raw(const QString &socketPath, const QByteArray &frame)
{
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::min(size_t(path.size()), sizeof address.sun_path - 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        say(QStringLiteral("connect-failed"));
        return 1;
    }
    say(QStringLiteral("connected"));
    // The server may close before everything is sent; what counts is its answer.
    (void)::send(fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL);
    char answer = 0;
    const ssize_t n = ::recv(fd, &answer, 1, 0);
    say(n == 1 && answer == platform::plugins::DeepLinkProtocol::accepted ? QStringLiteral("ack")
                                                                          : QStringLiteral("closed"));
    ::close(fd);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("forward") && (argc == 4 || argc == 5))
        return forward(QString::fromLocal8Bit(argv[2]), QString::fromUtf8(argv[3]),
                       argc == 5 ? QString::fromLatin1(argv[4]) : QString());
    if (mode == QLatin1String("show") && argc == 3)
        return show(QString::fromLocal8Bit(argv[2]));
    if (mode == QLatin1String("raw") && argc == 4)
        return raw(QString::fromLocal8Bit(argv[2]), QByteArray::fromHex(argv[3]));
    std::fputs("usage: deep_link_client forward <folder> <link> [timeout ms] | show <folder> | raw <socket> <hex>\n",
               stderr);
    return 2;
}
