#pragma once

// What the benchmarks that send packets share: they run only inside the
// private network namespace that PELZU_ISOLATED_NETNS names (made as the
// tests' is), so nothing they send can reach a real network.

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

inline bool inIsolatedNetworkNamespace()
{
    struct stat mine
    {
    };
    const char *made = std::getenv("PELZU_ISOLATED_NETNS");
    return made && *made && stat("/proc/self/ns/net", &mine) == 0 && std::to_string(mine.st_ino) == made;
}

// The whole main() of such a benchmark: refuses to run outside the namespace,
// else runs the registered benchmarks with a QCoreApplication alive.
inline int runIsolatedBenchmarks(int argc, char **argv, const char *name, const char *source)
{
    if (!inIsolatedNetworkNamespace()) {
        std::fprintf(stderr,
                     "%s: run it inside a private network namespace (PELZU_ISOLATED_NETNS naming it); "
                     "see the top of %s\n",
                     name, source);
        return 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
