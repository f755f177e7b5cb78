#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace testsupport {

struct IsolatedChildOptions
{
    // net.ipv4.ping_group_range in the child's namespace: whether datagram
    // ICMP sockets are allowed there (a fresh namespace forbids them).
    bool allowDatagramPing = true;
    // Drops CAP_NET_RAW, so the child cannot open raw sockets.
    bool withoutRawSockets = false;
    // (file, target) pairs: `file` is laid over `target` for the child alone,
    // e.g. a resolv.conf naming a FakeNameServer.
    QList<std::pair<QString, QString>> bindMounts;
};

struct ChildRun
{
    int exitCode = -1;
    QString output;
    // The child ran at least one test and every one passed.
    bool passed() const;
};

// Runs this test program again, in a network and mount namespace of its own
// with only loopback (up), for the child-only tests matching `gtestFilter`
// (suites named ...Child, see ChildTests.h): tests of system settings that must
// not leak into tests running beside them.
// PELZU_ISOLATED_NETNS names the child's namespace, so TestNetwork works there.
// Needs root: call PELZU_REQUIRE_ISOLATED_NETWORK() first.
ChildRun runInIsolatedChild(const QString &gtestFilter, const IsolatedChildOptions &options = {});

// The same, with the child's /etc/resolv.conf pointing at 127.0.0.53 only, where
// the child's test can run a FakeNameServer.
ChildRun runInIsolatedChildWithLocalNameServer(const QString &gtestFilter, IsolatedChildOptions options = {});

} // namespace testsupport
