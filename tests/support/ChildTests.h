#pragma once

#include <QProcessEnvironment>

namespace testsupport {

// Child-only tests: a test suite whose name ends in "Child" (SimplePingChild,
// WatchSessionManagerChild) holds tests that make sense only inside a child
// process that another test starts and checks, e.g. in an isolated network
// namespace (runInIsolatedChild) or with a chosen environment. The test mains
// leave these suites out unless the environment switch PELZU_CHILD_TESTS=1 is
// set, which runInIsolatedChild sets for its child:
//
//     TEST(SimplePingChild, FallsBackToRaw) { ... }       // runs only in the child
//     TEST(SimplePing, FallsBackToRawWithoutDatagramSockets)
//     {
//         const auto run = testsupport::runInIsolatedChild("SimplePingChild.FallsBackToRaw", options);
//         EXPECT_TRUE(run.passed()) << run.output.toStdString();
//     }
//
// A test that starts its child itself gives it childTestEnvironment().
constexpr char childTestsSwitch[] = "PELZU_CHILD_TESTS";

// Called by the test mains after InitGoogleTest: adds the child-only suites to
// the negative filter, unless this process is such a child.
void excludeChildOnlyTestsUnlessInChild();

// This process's environment with PELZU_CHILD_TESTS=1.
QProcessEnvironment childTestEnvironment();

} // namespace testsupport
