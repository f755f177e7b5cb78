/*
 * Checks how LinuxAppGroupDirectory picks its container and documents folders from the
 * environment. An absolute PELZU_ setting wins and is cleaned. Otherwise an absolute XDG_DATA_HOME
 * is used, and failing that HOME/.local/share. With no usable folder the answer is nullopt. A
 * table of cases drives the first test, each case setting or unsetting four variables, while later
 * tests check that each refused value is logged once and that the process-wide instance can be
 * swapped and restored.
 */
#include "platform/plugins/app_group_directory/LinuxAppGroupDirectory.h"
#include "platform/plugins/app_group_directory/AppGroupDirectory.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <optional>

using platform::plugins::AppGroupDirectory;
using platform::plugins::LinuxAppGroupDirectory;

namespace {

// Each pointer field of a case is nullptr to unset the variable and "" to set it empty. The
// expected container is for the group id "group.com.pelzu".
struct Case
{
    const char *name;
    const char *appGroupDir; // nullptr: unset
    const char *documentsDir;
    const char *xdgDataHome;
    const char *home;
    std::optional<QString> container;
    std::optional<QString> documents;
};

// Tracing "relative xdg is ignored": both settings are unset and "rel/xdg" is relative, so it is
// skipped. HOME /home/u then gives /home/u/.local/share/group.com.pelzu. In "settings are
// cleaned", "/srv//group/" comes back as "/srv/group".
const Case cases[] = {
    {"settings win", "/srv/group", "/srv/docs", "/xdg", "/home/u", "/srv/group", "/srv/docs"},
    {"settings are cleaned", "/srv//group/", "/srv/./docs", nullptr, "/home/u", "/srv/group", "/srv/docs"},
    {"xdg data folder", nullptr, nullptr, "/xdg", "/home/u", "/xdg/group.com.pelzu", "/xdg/Pelzu/Documents"},
    {"empty settings are unset", "", "", "/xdg", "/home/u", "/xdg/group.com.pelzu", "/xdg/Pelzu/Documents"},
    {"home by default", nullptr, nullptr, nullptr, "/home/u", "/home/u/.local/share/group.com.pelzu",
     "/home/u/.local/share/Pelzu/Documents"},
    {"relative settings are ignored", "group", "./docs", "/xdg", "/home/u", "/xdg/group.com.pelzu",
     "/xdg/Pelzu/Documents"},
    {"relative xdg is ignored", nullptr, nullptr, "rel/xdg", "/home/u", "/home/u/.local/share/group.com.pelzu",
     "/home/u/.local/share/Pelzu/Documents"},
    {"no home, no folder", nullptr, nullptr, nullptr, nullptr, std::nullopt, std::nullopt},
};

// Lets a case tell an unset variable (nullptr) apart from one set to an empty string.
void apply(testsupport::ScopedEnvironment &env, const char *name, const char *value)
{
    if (value)
        env.set(name, value);
    else
        env.unset(name);
}

TEST(LinuxAppGroupDirectoryTest, FoldersFollowTheSettingsThenTheXdgDataFolder)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new ScopedEnvironment for each case, so variables set by one case are not carried into
        // the next.
        testsupport::ScopedEnvironment env;
        apply(env, "PELZU_APP_GROUP_DIR", c.appGroupDir);
        apply(env, "PELZU_DOCUMENTS_DIR", c.documentsDir);
        apply(env, "XDG_DATA_HOME", c.xdgDataHome);
        apply(env, "HOME", c.home);

        // The locator is built after the variables are set; the later test shows it reads them
        // again on each call.
        const LinuxAppGroupDirectory locator;
        EXPECT_EQ(locator.containerDirectory(QStringLiteral("group.com.pelzu")), c.container);
        EXPECT_EQ(locator.documentsDirectory(), c.documents);
    }
}

// Captures what the locator logs; one message handler for the whole process.
QStringList logged;
// qInstallMessageHandler takes a plain function pointer, which cannot capture, so the messages
// collect in a global list.
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logged.append(message);
}

TEST(LinuxAppGroupDirectoryTest, RelativeSettingIsRefusedWithOneMessagePerValue)
{
    testsupport::ScopedEnvironment env;
    env.set("PELZU_APP_GROUP_DIR", "data/group").set("PELZU_DOCUMENTS_DIR", "/srv/docs").set("XDG_DATA_HOME", "/xdg");
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    const LinuxAppGroupDirectory locator;
    // Three lookups with the same refused value must log only once.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(locator.containerDirectory(QStringLiteral("group.com.pelzu")), QString("/xdg/group.com.pelzu"));
    // A different value, read by the same locator on its next call, is refused and logged again:
    // two messages in all.
    env.set("PELZU_APP_GROUP_DIR", "other");
    EXPECT_EQ(locator.containerDirectory(QStringLiteral("group.com.pelzu")), QString("/xdg/group.com.pelzu"));
    qInstallMessageHandler(previous);

    ASSERT_EQ(logged.size(), 2) << qPrintable(logged.join('\n'));
    EXPECT_EQ(logged[0], QStringLiteral("PELZU_APP_GROUP_DIR=data/group is ignored: it must be an absolute path; the "
                                        "default folder is used"));
    EXPECT_TRUE(logged[1].startsWith(QStringLiteral("PELZU_APP_GROUP_DIR=other is ignored")));
}

class FixedLocator : public AppGroupDirectory
{
public:
    std::optional<QString> containerDirectory(const QString &groupId) const override { return "/fixed/" + groupId; }
    std::optional<QString> documentsDirectory() const override { return std::nullopt; }
};

TEST(AppGroupDirectoryTest, OnlyTheInstalledLocatorIsInForce)
{
    // The test program installed the Linux locator, as every program does at start-up.
    const auto installed = AppGroupDirectory::instance();
    // Precondition: the test program's start-up installed the Linux locator.
    ASSERT_NE(dynamic_cast<const LinuxAppGroupDirectory *>(installed.get()), nullptr);
    AppGroupDirectory::setInstance(std::make_shared<FixedLocator>());
    EXPECT_EQ(AppGroupDirectory::instance()->containerDirectory("g"), QString("/fixed/g"));
    AppGroupDirectory::setInstance(nullptr);
    EXPECT_EQ(AppGroupDirectory::instance(), nullptr);
    // Puts the original back so that later tests in this process find the Linux locator again.
    AppGroupDirectory::setInstance(installed);
}

} // namespace
