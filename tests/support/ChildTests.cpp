/*
 * Keeps suites ending in "Child" out of ordinary runs by extending gtest's negative filter, and
 * builds the environment whose switch lets a child process run them.
 */
#include "support/ChildTests.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

namespace {
constexpr char childOnlySuites[] = "*Child.*";
} // namespace

void excludeChildOnlyTestsUnlessInChild()
{
    if (qEnvironmentVariableIntValue(childTestsSwitch) == 1)
        return;
    // A gtest filter is "positive[-negative]", patterns separated by ':'.
    std::string filter = GTEST_FLAG_GET(filter);
    // A filter of "Net.*" becomes "Net.*-*Child.*", while "A-B" becomes "A-B:*Child.*", since
    // patterns after the one '-' are all negative.
    filter += filter.find('-') == std::string::npos ? "-" : ":";
    filter += childOnlySuites;
    GTEST_FLAG_SET(filter, filter);
}

QProcessEnvironment childTestEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childTestsSwitch), QStringLiteral("1"));
    return environment;
}

} // namespace testsupport
