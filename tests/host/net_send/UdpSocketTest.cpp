/*
 * Tests host::UdpSocket::send against real sockets. It checks delivery of a 102-byte magic packet
 * as one datagram and the classic dotted address forms. It also checks failures for an oversized
 * datagram, exhausted descriptors and a refused setsockopt, each with its error kind and strerror
 * text. Most tests compare the open descriptor count before and after a send, so a socket left
 * open shows up. The broadcast test runs in a nested network namespace with a test network as its
 * default route, and listens on the any, directed and limited broadcast addresses to see where
 * each send lands.
 */
#include "NestedNetworkNamespace.h"

#include "host/shared/MacAddress.h"
#include "host/shared/UdpSocket.h"
#include "host/shared/WakeOnLanService.h"

#include "support/Environment.h"
#include "support/EventLoop.h"
#include "support/FdCount.h"
#include "support/TestNetwork.h"
#include "support/UdpCapture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using host::UdpError;
using host::UdpSocket;
using testsupport::UdpCapture;

namespace {

const QHostAddress loopback(QStringLiteral("127.0.0.1"));

// Takes the QByteArray alternative of the variant magicPacket returns; std::get throws if it holds
// anything else, which fails the test.
QByteArray magicPacket(const char *mac)
{
    return std::get<QByteArray>(host::WakeOnLanService::magicPacket(host::MacAddress(QString::fromLatin1(mac))));
}

QString systemText(int error)
{
    return QString::fromUtf8(std::strerror(error));
}

// Formats an optional error as its numeric kind and reason for assertion messages, or as "sent"
// when it is empty.
std::string describe(const std::optional<UdpError> &error)
{
    return error ? "error " + std::to_string(int(error->kind)) + ": " + error->reason.toStdString() : "sent";
}

} // namespace

TEST(UdpSocket, SendsTheMagicPacketWholeAsOneDatagram)
{
    UdpCapture capture;
    ASSERT_TRUE(capture.bind(loopback));
    const QByteArray packet = magicPacket("AA:BB:CC:DD:EE:FF");
    // Counted after the capture socket is bound, so only a socket that send leaves open changes
    // the count.
    const int descriptors = testsupport::openFileDescriptorCount();

    const auto error = UdpSocket::send(QStringLiteral("127.0.0.1"), capture.port(), packet);

    ASSERT_FALSE(error) << describe(error);
    EXPECT_EQ(testsupport::openFileDescriptorCount(), descriptors);
    const auto &datagrams = capture.collect();
    ASSERT_EQ(datagrams.size(), 1);
    // 102 bytes: 6 bytes of 0xFF followed by the 6-byte MAC repeated 16 times, 6 + 96.
    EXPECT_EQ(datagrams[0].data.size(), 102);
    EXPECT_EQ(datagrams[0].data, packet);
    // The datagram's source is loopback as well, so it went out over the loopback interface.
    EXPECT_EQ(datagrams[0].sender, loopback);
}

TEST(UdpSocket, ReadsAddressesInTheClassicDottedForms)
{
    UdpCapture capture;
    ASSERT_TRUE(capture.bind(loopback));
    // All of these are 127.0.0.1: short forms fill the last part, parts may be octal or hex.
    const QStringList forms = {QStringLiteral("127.1"),       QStringLiteral("127.0.1"),
                               QStringLiteral("2130706433"),  QStringLiteral("0x7f.0.0.1"),
                               QStringLiteral("0177.0.0.01"), QStringLiteral("0x7F000001")};
    for (const QString &form : forms) {
        // Each payload is the form's own text, so the received list can be matched form by form.
        const auto error = UdpSocket::send(form, capture.port(), form.toUtf8());
        EXPECT_FALSE(error) << form.toStdString() << ": " << describe(error);
    }
    // Polls until all six datagrams arrive or 3 s pass; any that went missing show up in the
    // comparison below.
    testsupport::runUntil([&] { return capture.collect(100).size() >= forms.size(); }, std::chrono::seconds(3));
    QStringList received;
    for (const auto &datagram : capture.datagrams())
        received << QString::fromUtf8(datagram.data);
    // The lists are compared in order, so datagrams must arrive in the order they were sent.
    EXPECT_EQ(received, forms);
}

TEST(UdpSocket, DatagramThatCannotLeaveWholeFailsWithReasonAndClosesTheSocket)
{
    UdpCapture capture;
    ASSERT_TRUE(capture.bind(loopback));
    const int descriptors = testsupport::openFileDescriptorCount();

    // 70000 bytes exceed the 65507-byte maximum UDP payload over IPv4 (65535 minus 20 IP and 8 UDP
    // header bytes), so the send fails with EMSGSIZE.
    const auto error = UdpSocket::send(QStringLiteral("127.0.0.1"), capture.port(), QByteArray(70000, 'x'));

    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, UdpError::Kind::SendMagicPacketFailed);
    EXPECT_EQ(error->reason, systemText(EMSGSIZE));
    EXPECT_EQ(testsupport::openFileDescriptorCount(), descriptors);
    // Nothing partial may reach the listener.
    EXPECT_TRUE(capture.collect(100).isEmpty());
}

TEST(UdpSocket, SocketThatCannotBeCreatedFailsWithReason)
{
    // Cap descriptors at the lowest free one, so the next socket() gets EMFILE.
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    // Counted before the limit is lowered; the same count afterwards shows the failed attempt left
    // no descriptor open.
    const int descriptors = testsupport::openFileDescriptorCount();
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit capped = saved;
    // Example: with descriptors 0 to 5 in use, open returned 6, so the limit becomes 6 and
    // socket() has no free number below it.
    capped.rlim_cur = rlim_t(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &capped), 0);

    // The destination does not matter here, because socket creation fails before anything is sent.
    const auto error = UdpSocket::send(QStringLiteral("127.0.0.1"), 9, QByteArray("x"));

    // Restored before any assertion can return early, so later tests do not run with the capped
    // limit.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, UdpError::Kind::SocketSetupFailed);
    EXPECT_EQ(error->reason, systemText(EMFILE));
    EXPECT_EQ(testsupport::openFileDescriptorCount(), descriptors);
}

TEST(UdpSocket, RefusedBroadcastPermissionFailsWithReasonAndClosesTheSocket)
{
#if defined(__x86_64__)
    constexpr unsigned arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr unsigned arch = AUDIT_ARCH_AARCH64;
#else
    GTEST_SKIP() << "no seccomp architecture constant for this machine";
    // GTEST_SKIP returns, but the filter below still needs arch defined to compile.
    constexpr unsigned arch = 0;
#endif
    // setsockopt() cannot be made to fail on a good UDP socket, so a child process
    // forbids it with a seccomp filter and reports what send() made of that.
    int report[2];
    // The child closes the read end and the parent the write end, so the parent's read sees end of
    // file once the child exits.
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        // On any other architecture every system call is allowed; on the matching one only
        // setsockopt is refused, with EPERM.
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_setsockopt, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
        // No-new-privileges lets an unprivileged process install the filter; exit status 2 tells
        // the parent the setup failed.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            ::_exit(2);
        // Counted after the filter is installed, so the difference reflects only what send left
        // open.
        const int descriptors = testsupport::openFileDescriptorCount();
        const auto error = UdpSocket::send(QStringLiteral("127.0.0.1"), 9, QByteArray("x"));
        // Report line: the kind (or -1 when send succeeded), the descriptors left open, then the
        // reason text, separated by spaces.
        const QByteArray line = QByteArray::number(error ? int(error->kind) : -1) + ' ' +
                                QByteArray::number(testsupport::openFileDescriptorCount() - descriptors) + ' ' +
                                (error ? error->reason.toUtf8() : QByteArray());
        // _exit skips the atexit handlers and static destructors the forked copy inherited from
        // the test run.
        [[maybe_unused]] const auto written = ::write(report[1], line.constData(), std::size_t(line.size()));
        ::_exit(0);
    }
    ::close(report[1]);
    QByteArray line;
    char buffer[256];
    ssize_t n;
    // Reads until end of file, which comes once the child's write end closes at its exit.
    while ((n = ::read(report[0], buffer, sizeof buffer)) > 0)
        line.append(buffer, n);
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Status 2 would mean the seccomp filter could not be installed.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

    const QByteArray expected =
        QByteArray::number(int(UdpError::Kind::SetSocketOptionsFailed)) + " 0 " + systemText(EPERM).toUtf8();
    EXPECT_EQ(line.toStdString(), expected.toStdString()) << "kind, descriptors left open, reason";
}

// Broadcasts leave loopback, so they are only sent inside a test network.
TEST(UdpSocket, BroadcastsInsideTestNetwork)
{
    PELZU_REQUIRE_ISOLATED_NETWORK();
    QString error;
    // The default route is ours alone in a nested namespace.
    const auto nested = testsupport::NestedNetworkNamespace::enter(&error);
    ASSERT_TRUE(nested) << error.toStdString();
    // routeDefault makes this network the default route, which is why the test first enters its
    // own nested namespace.
    const auto network = testsupport::TestNetwork::create(31, /*routeDefault*/ true, &error);
    ASSERT_TRUE(network) << error.toStdString();

    // One port, three listeners: any address, the directed and the limited broadcast address.
    UdpCapture any, directed, limited;
    // any is bound first to get a free port; the other two share that port, so one send reaches
    // every listener whose address matches.
    ASSERT_TRUE(any.bind(QHostAddress::AnyIPv4));
    // Receives only what is sent to the network's directed broadcast address.
    ASSERT_TRUE(directed.bind(network->broadcastAddress(), any.port()));
    ASSERT_TRUE(limited.bind(QHostAddress::Broadcast, any.port()));
    const QByteArray packet = magicPacket("01:23:45:67:89:AB");
    const int descriptors = testsupport::openFileDescriptorCount();

    // The directed broadcast address is passed as dotted text, like any caller would.
    const auto sent = UdpSocket::send(network->broadcastAddress().toString(), any.port(), packet);
    ASSERT_FALSE(sent) << describe(sent);
    // Texts that are no dotted IPv4 address go to 255.255.255.255.
    const QStringList unconverted = {QStringLiteral("nas.local"), QStringLiteral("fe80::1"), QString()};
    // Each payload is the address text itself, so the receivers show which fallback sends arrived.
    for (const QString &address : unconverted) {
        const auto fallback = UdpSocket::send(address, any.port(), address.toUtf8());
        EXPECT_FALSE(fallback) << address.toStdString() << ": " << describe(fallback);
    }
    EXPECT_EQ(testsupport::openFileDescriptorCount(), descriptors);

    // Waits for all four datagrams: the packet plus the three fallbacks.
    testsupport::runUntil([&] { return any.collect(100).size() >= 1 + unconverted.size(); }, std::chrono::seconds(3));
    QList<QByteArray> received;
    for (const auto &datagram : any.datagrams())
        received << datagram.data;
    // The empty QString sends an empty payload, which matches the empty entry.
    const QList<QByteArray> expected = {packet, "nas.local", "fe80::1", ""};
    EXPECT_EQ(received, expected);

    const auto &atDirected = directed.collect(200);
    ASSERT_EQ(atDirected.size(), 1);
    EXPECT_EQ(atDirected[0].data, packet);
    // The sender is the test network's local address, so the broadcast left through that
    // interface.
    EXPECT_EQ(atDirected[0].sender, network->localAddress());

    QList<QByteArray> atLimited;
    for (const auto &datagram : limited.collect(200))
        atLimited << datagram.data;
    // The limited-broadcast listener gets the three fallback sends but not the directed one;
    // mid(1) drops the packet.
    EXPECT_EQ(atLimited, expected.mid(1));
}
