#include "platform/posix/OpenFileLimit.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs `body` in a forked child, so the limits of the test process stay as they are;
// the child's exit code is what `body` returns.
template <typename Body> int inChild(Body body)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST(OpenFileLimit, SoftLimitIsRaisedToTheHardOne)
{
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    ASSERT_GT(limit.rlim_max, rlim_t(64)) << "the hard limit leaves nothing to raise";
    struct Case
    {
        rlim_t soft;
        const char *what;
    };
    const Case cases[] = {{64, "a low soft limit"}, {limit.rlim_max, "already at the hard limit"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int exitCode = inChild([&] {
            rlimit start{c.soft, limit.rlim_max};
            if (setrlimit(RLIMIT_NOFILE, &start) != 0)
                return 10;
            if (!platform::posix::raiseOpenFileLimit())
                return 11;
            rlimit now{};
            if (getrlimit(RLIMIT_NOFILE, &now) != 0)
                return 12;
            if (now.rlim_max != limit.rlim_max)
                return 13; // the hard limit is never touched
            return now.rlim_cur == limit.rlim_max ? 0 : 14;
        });
        EXPECT_EQ(exitCode, 0);
    }
}
