/*
 * Helpers shared by the ping tests: a probe of whether this process may open ICMP sockets of a
 * given kind, printable kind names, and two recorders that note what a ping reports and how many
 * milliseconds after their clock started. Outcome's clock starts when completion() is called, so
 * it must be called right before the ping it is handed to. The closure keeps this, so the Outcome
 * must outlive the ping. Recorder's clock starts at construction. REQUIRE_SOCKET_KIND skips a test
 * when the probe fails.
 */
#pragma once

#include "host/shared/PingService.h"

#include <QElapsedTimer>
#include <QList>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>

namespace pingtest {

inline bool socketKindAvailable(platform::icmp::SocketKind kind)
{
    // Automatic counts as available when either concrete kind opens; the recursion ends there
    // because the other two kinds reach the socket call.
    if (kind == platform::icmp::SocketKind::Automatic)
        return socketKindAvailable(platform::icmp::SocketKind::Datagram) ||
               socketKindAvailable(platform::icmp::SocketKind::Raw);
    const int type = kind == platform::icmp::SocketKind::Raw ? int(SOCK_RAW) : int(SOCK_DGRAM);
    // Any failure of socket() reads as not available. A descriptor that did open is closed at
    // once, so the probe holds nothing.
    const int socket = ::socket(AF_INET, type, IPPROTO_ICMP);
    if (socket < 0)
        return false;
    ::close(socket);
    return true;
}

inline const char *kindName(platform::icmp::SocketKind kind)
{
    switch (kind) {
    case platform::icmp::SocketKind::Automatic:
        return "automatic";
    case platform::icmp::SocketKind::Datagram:
        return "datagram";
    case platform::icmp::SocketKind::Raw:
        return "raw";
    }
    // Reached only for a value outside the three named cases.
    return "?";
}

// What one ping's completion was given, and when (from the call of ping()).
struct Outcome
{
    int calls = 0;
    std::optional<double> latency;
    std::optional<host::PingError> error;
    qint64 atMs = -1;
    QElapsedTimer clock;

    // Each call restarts the clock. calls counts every invocation, so a completion called twice
    // shows up as 2.
    host::PingCompletion completion()
    {
        clock.start();
        return [this](std::optional<double> l, std::optional<host::PingError> e) {
            ++calls;
            latency = l;
            error = std::move(e);
            atMs = clock.elapsed();
        };
    }
};

// Counts what an adapter reports, with times from construction.
struct Recorder : host::SimplePingAdapterDelegate
{
    QElapsedTimer clock;
    QList<qint64> sentAtMs;
    int responses = 0;
    std::optional<host::PingError> failure;
    int failures = 0;
    qint64 failedAtMs = -1;

    Recorder() { clock.start(); }
    // One entry per send, in order, so both the count and the spacing of resends can be checked.
    void didSendPing() override { sentAtMs << clock.elapsed(); }
    void didReceivePingResponse(std::chrono::nanoseconds) override { ++responses; }
    // failure keeps only the last error, while failures counts them all, so a second report is
    // still visible.
    void didFailPing(const host::PingError &error) override
    {
        failure = error;
        ++failures;
        failedAtMs = clock.elapsed();
    }
};

} // namespace pingtest

#define REQUIRE_SOCKET_KIND(kind)                                                                                      \
    PELZU_REQUIRE_OR_SKIP(pingtest::socketKindAvailable(kind),                                                         \
                          std::string(pingtest::kindName(kind)) +                                                      \
                              " ICMP sockets not allowed (run through scripts/test)")
