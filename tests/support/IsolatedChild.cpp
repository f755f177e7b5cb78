/*
 * Runs this test program again under unshare, with its own network and mount namespaces, through a
 * shell script. The script applies the bind mounts, brings up loopback, can let our group open
 * datagram ICMP sockets, exports the namespace's inode as PELZU_ISOLATED_NETNS, and execs the
 * program with the gtest filter, with CAP_NET_RAW dropped when asked. The parent waits for the
 * child and collects its merged stdout and stderr. The name-server variant first writes a
 * temporary resolv.conf and adds it as one more bind mount.
 */
#include "support/IsolatedChild.h"

#include "support/ChildTests.h"

#include <QTemporaryFile>

#include <QCoreApplication>
#include <QProcess>

namespace testsupport {

namespace {

// $0 program, $1 "allow" or "forbid" datagram ICMP sockets, $2 filter, $3 "1" to drop raw sockets,
// then (file, target) pairs to bind-mount.
constexpr char childScript[] = R"sh(
set -e
program=$0; ping=$1; filter=$2; noraw=$3; shift 3
while [ $# -gt 1 ]; do mount --bind "$1" "$2"; shift 2; done
ip link set lo up
# A fresh namespace forbids datagram ICMP sockets; allowing names our own
# group, since in a user namespace only mapped groups may be named.
if [ "$ping" = allow ]; then
    echo "$(id -g) $(id -g)" > /proc/sys/net/ipv4/ping_group_range
fi
PELZU_ISOLATED_NETNS=$(stat -L -c %i /proc/self/ns/net)
export PELZU_ISOLATED_NETNS
set -- "$program" "--gtest_filter=$filter"
if [ "$noraw" = 1 ]; then
    exec setpriv --inh-caps=-net_raw --bounding-set=-net_raw "$@"
fi
exec "$@"
)sh";

// Two minutes; a child still running then is killed and its exit code stays -1.
constexpr int childTimeoutMs = 120000;

} // namespace

bool ChildRun::passed() const
{
    // The last check rejects a filter that matched nothing, where gtest exits 0 and prints "[
    // PASSED  ] 0 tests".
    return exitCode == 0 && output.contains(QStringLiteral("[  PASSED  ]")) &&
           !output.contains(QStringLiteral("[  PASSED  ] 0 tests"));
}

ChildRun runInIsolatedChild(const QString &gtestFilter, const IsolatedChildOptions &options)
{
    // With `sh -c`, the first argument after the script becomes $0, so the program path, ping
    // mode, filter and raw flag land in $0..$3 as the script reads them.
    QStringList arguments{QStringLiteral("--net"),
                          QStringLiteral("--mount"),
                          QStringLiteral("sh"),
                          QStringLiteral("-c"),
                          QString::fromLatin1(childScript),
                          QCoreApplication::applicationFilePath(),
                          options.allowDatagramPing ? QStringLiteral("allow") : QStringLiteral("forbid"),
                          gtestFilter,
                          options.withoutRawSockets ? QStringLiteral("1") : QStringLiteral("0")};
    // Pairs are passed flat; the script's loop takes them two at a time.
    for (const auto &[file, target] : options.bindMounts)
        arguments << file << target;

    QProcess child;
    child.setProcessEnvironment(childTestEnvironment());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("unshare"), arguments);
    ChildRun run;
    if (!child.waitForFinished(childTimeoutMs)) {
        child.kill();
        child.waitForFinished();
        run.output = QStringLiteral("child did not finish in time\n");
    } else if (child.exitStatus() == QProcess::NormalExit) {
        run.exitCode = child.exitCode();
    }
    // Appended after the timeout note, so a killed child still shows whatever it printed.
    run.output += QString::fromLocal8Bit(child.readAll());
    if (gtestFilter.contains(QLatin1String("DISABLED_")))
        run.output += QStringLiteral("\nnote: child-only tests are chosen by a suite name ending in \"Child\" "
                                     "(support/ChildTests.h), not by the DISABLED_ prefix\n");
    return run;
}

ChildRun runInIsolatedChildWithLocalNameServer(const QString &gtestFilter, IsolatedChildOptions options)
{
    // The file lives until this function returns, which is after the child has finished, so the
    // mount source exists for the whole run.
    QTemporaryFile resolvConf;
    // A default ChildRun (exit code -1, no output) never counts as passed.
    if (!resolvConf.open())
        return ChildRun{};
    resolvConf.write(QByteArrayLiteral("nameserver 127.0.0.53\noptions timeout:5 attempts:1\n"));
    // Without the flush the child could read the file before the text reaches it.
    resolvConf.flush();
    options.bindMounts.append({resolvConf.fileName(), QStringLiteral("/etc/resolv.conf")});
    return runInIsolatedChild(gtestFilter, options);
}

} // namespace testsupport
