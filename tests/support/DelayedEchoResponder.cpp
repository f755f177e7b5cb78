/*
 * Replies to ICMP echo requests itself, each after a fixed delay, while the kernel's own replies
 * are switched off. start() checks privileges, opens a raw ICMP socket and an eventfd, and
 * switches kernel replies off; the constructor then runs run() on its own thread. run() polls both
 * descriptors, queues each request as a finished reply that falls due after the delay, and sends
 * whatever is due. The destructor writes to the eventfd to end that loop, joins the thread, closes
 * both descriptors and switches kernel replies back on.
 */
#include "support/DelayedEchoResponder.h"

#include "support/Environment.h"

#include <QByteArray>
#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>

namespace testsupport {

namespace {

const QString ignoreAllEchoes = QStringLiteral("/proc/sys/net/ipv4/icmp_echo_ignore_all");

// From <linux/icmp.h>, which clashes with <netinet/ip_icmp.h>.
constexpr int icmpFilterOption = 1;
constexpr quint8 echoRequest = 8;
constexpr quint8 echoReply = 0;

// Writing "0" to the ignore-all setting lets the kernel answer again and "1" silences it, so `on`
// is inverted on the way out.
bool setKernelEchoReplies(bool on, QString *error)
{
    QFile setting(ignoreAllEchoes);
    if (!setting.open(QIODevice::WriteOnly) || setting.write(on ? "0\n" : "1\n") < 0) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(ignoreAllEchoes, setting.errorString());
        return false;
    }
    return true;
}

// One's-complement sum of 16-bit big-endian words; an odd last byte counts as the high half of a
// word, e.g. {0x12,0x34,0x56} sums 0x1234 + 0x5600.
quint16 checksum(const QByteArray &data)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        sum += (quint32(quint8(data[i])) << 8) | quint8(data[i + 1]);
    if (data.size() % 2)
        sum += quint32(quint8(data.back())) << 8;
    // Carries fold back in until none remains: 0x1FFFF gives 0x10000, then 0x0001, which returns
    // as 0xFFFE.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

// A reply that is ready to send, held until `due`, together with the requester's address.
struct Pending
{
    std::chrono::steady_clock::time_point due;
    sockaddr_in to;
    QByteArray reply;
};

} // namespace

std::unique_ptr<DelayedEchoResponder> DelayedEchoResponder::start(std::chrono::milliseconds delay, QString *error)
{
    if (!inPrivateNetworkNamespace() || !isRoot()) {
        if (error)
            *error = QStringLiteral("needs root in a private network namespace");
        return nullptr;
    }
    const int socket = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (socket < 0) {
        if (error)
            *error = QStringLiteral("raw ICMP socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    // Only echo requests wake us; our own replies pass this socket too.
    const quint32 blocked = ~(quint32(1) << echoRequest);
    (void)setsockopt(socket, SOL_RAW, icmpFilterOption, &blocked, sizeof blocked);
    const int wake = eventfd(0, EFD_CLOEXEC);
    // On failure, whatever was already opened is closed; a settings failure has already filled
    // `error`.
    if (wake < 0 || !setKernelEchoReplies(false, error)) {
        if (wake >= 0)
            ::close(wake);
        ::close(socket);
        return nullptr;
    }
    return std::unique_ptr<DelayedEchoResponder>(new DelayedEchoResponder(socket, wake, delay));
}

DelayedEchoResponder::DelayedEchoResponder(int socket, int wake, std::chrono::milliseconds delay)
    : _socket(socket)
    , _wake(wake)
    , _delay(delay)
{
    // The thread starts last, once every descriptor and the delay are in place for run() to use.
    _thread = std::thread([this] { run(); });
}

DelayedEchoResponder::~DelayedEchoResponder()
{
    // Any eventfd write wakes the poll in run(); joining before the close means the thread never
    // polls a closed descriptor.
    const quint64 one = 1;
    (void)::write(_wake, &one, sizeof one);
    _thread.join();
    ::close(_socket);
    ::close(_wake);
    setKernelEchoReplies(true, nullptr);
}

void DelayedEchoResponder::run()
{
    using Clock = std::chrono::steady_clock;
    // The delay is the same for every request, so replies fall due in order.
    std::deque<Pending> pending;
    for (;;) {
        // -1 makes poll wait indefinitely when nothing is queued; otherwise it wakes when the
        // oldest reply falls due, e.g. 2.3 ms left waits 3 ms.
        int timeoutMs = -1;
        if (!pending.empty()) {
            const auto left = pending.front().due - Clock::now();
            // Rounded up: a reply never goes out before its time.
            timeoutMs = int(std::max<qint64>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
        }
        pollfd fds[2] = {{_socket, POLLIN, 0}, {_wake, POLLIN, 0}};
        // An interrupted poll just falls through: nothing is read and only due replies are sent
        // before waiting again.
        if (::poll(fds, 2, timeoutMs) < 0 && errno != EINTR)
            return;
        if (fds[1].revents)
            return;

        if (fds[0].revents & POLLIN) {
            char buffer[2048];
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t size = ::recvfrom(_socket, buffer, sizeof buffer, MSG_DONTWAIT,
                                            reinterpret_cast<sockaddr *>(&from), &fromLength);
            // The delay counts from this moment, when the request was read, not from when it was
            // sent.
            const auto arrived = Clock::now();
            // A raw IPv4 socket hands over the IP header too.
            const qsizetype headerLength = size > 0 ? qsizetype(buffer[0] & 0x0f) * 4 : 0;
            // With the usual first byte 0x45 the IP header is 5 × 4 = 20 bytes; at least the
            // 8-byte ICMP header must follow it.
            if (size > 0 && size >= headerLength + 8 && quint8(buffer[headerLength]) == echoRequest) {
                // The reply reuses the request's ICMP message, keeping its identifier, sequence
                // and data, and changes only the type and checksum.
                QByteArray reply(buffer + headerLength, qsizetype(size) - headerLength);
                reply[0] = char(echoReply);
                // The checksum field must be zero while the checksum is computed over the message.
                reply[2] = 0;
                reply[3] = 0;
                const quint16 sum = checksum(reply);
                reply[2] = char(sum >> 8);
                reply[3] = char(sum & 0xff);
                pending.push_back(Pending{arrived + _delay, from, reply});
            }
        }

        // Sends every reply that has fallen due, in arrival order, since all share the same delay.
        while (!pending.empty() && pending.front().due <= Clock::now()) {
            const Pending &next = pending.front();
            // Counted first: on loopback the reply can reach the pinging thread, and be
            // acted on there, before sendto() has returned here.
            ++_answered;
            if (::sendto(_socket, next.reply.constData(), std::size_t(next.reply.size()), 0,
                         reinterpret_cast<const sockaddr *>(&next.to), sizeof next.to) != next.reply.size())
                --_answered;
            pending.pop_front();
        }
    }
}

} // namespace testsupport
