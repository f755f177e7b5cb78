#pragma once

#include <gtest/gtest.h>

namespace testsupport {

// True when running under CI (.ci/run sets PELZU_CI=1). There a missing
// privilege or namespace is a failure, never a skip.
bool inCi();

// True when this process runs in a network namespace of its own (not the
// machine's), so interfaces and addresses made here reach nothing real.
bool inPrivateNetworkNamespace();

bool isRoot();

} // namespace testsupport

// Skips the test when `condition` does not hold, except under CI, where it fails.
#define PELZU_REQUIRE_OR_SKIP(condition, why)                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            if (::testsupport::inCi())                                                                                 \
                FAIL() << "required under CI: " << (why);                                                              \
            GTEST_SKIP() << (why);                                                                                     \
        }                                                                                                              \
    } while (0)

// The test sends packets beyond loopback: it needs a private network namespace.
#define PELZU_REQUIRE_ISOLATED_NETWORK()                                                                               \
    PELZU_REQUIRE_OR_SKIP(::testsupport::inPrivateNetworkNamespace() && ::testsupport::isRoot(),                       \
                          "needs root in a private network namespace (run through scripts/test)")
