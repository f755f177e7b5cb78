/*
 * Checks that LinuxAnalytics writes one JSON object per line to its file only while collection is
 * switched on, keeps that file and its folder private to the user, and by default puts it under
 * the XDG data folder. linesOf reads such a file back into objects, so each test can look at what
 * was written. The last tests check that collection starts off and that the process-wide Analytics
 * and CrashReporting instances stay null until set, and can be reset to null.
 */
#include "platform/plugins/analytics/LinuxAnalytics.h"
#include "platform/plugins/analytics/LinuxCrashReporting.h"

#include "support/ScopedEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::plugins::LinuxAnalytics;

namespace {

// Reads a JSON Lines file back. A missing file gives an empty list. A line that is not a JSON
// object still becomes an empty object, so it still counts toward the list's size.
QList<QJsonObject> linesOf(const QString &path)
{
    QFile file(path);
    QList<QJsonObject> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    }
    return lines;
}

TEST(LinuxAnalytics, WritesOnlyWhileCollectionIsOn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.path() + QStringLiteral("/Pelzu/analytics.jsonl");
    // The Pelzu folder under path does not exist yet, so the writer has to create it; its
    // permissions are checked at the end.
    LinuxAnalytics analytics(path);

    EXPECT_FALSE(analytics.isAnalyticsCollectionEnabled());
    analytics.logEvent(QStringLiteral("onboarding_finish"));
    analytics.logScreenView(QStringLiteral("Home"));
    // While collection is off, not even an empty file may be created.
    EXPECT_FALSE(QFileInfo::exists(path));

    analytics.setAnalyticsCollectionEnabled(true);
    analytics.logEvent(QStringLiteral("scanning_devices"));
    analytics.logEvent(QStringLiteral("import_devices"), QJsonObject{{QStringLiteral("count"), 3}});
    analytics.logScreenView(QStringLiteral("SlideOutMenu"));
    // The event logged after switching off must not appear, which leaves exactly three lines.
    analytics.setAnalyticsCollectionEnabled(false);
    analytics.logEvent(QStringLiteral("export_devices"));

    const QList<QJsonObject> lines = linesOf(path);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].value(QStringLiteral("event")).toString(), QStringLiteral("scanning_devices"));
    EXPECT_TRUE(lines[0].value(QStringLiteral("parameters")).toObject().isEmpty());
    // Only the presence of a time is pinned, not its format.
    EXPECT_FALSE(lines[0].value(QStringLiteral("time")).toString().isEmpty());
    EXPECT_EQ(lines[1].value(QStringLiteral("parameters")).toObject(), (QJsonObject{{QStringLiteral("count"), 3}}));
    EXPECT_EQ(lines[2].value(QStringLiteral("screenView")).toString(), QStringLiteral("SlideOutMenu"));

    // Private to this user.
    EXPECT_EQ(QFileInfo(path).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // The folder must also deny group and others both reading and entering it.
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
              QFile::Permissions());
}

TEST(LinuxAnalytics, KeepsItsFileInTheApplicationDataFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    testsupport::ScopedEnvironment environment;
    // Both the static default and a default-constructed instance must derive the same path,
    // XDG_DATA_HOME plus Pelzu/analytics.jsonl.
    environment.set("XDG_DATA_HOME", folder.path().toLocal8Bit());
    EXPECT_EQ(LinuxAnalytics::defaultFilePath(), folder.path() + QStringLiteral("/Pelzu/analytics.jsonl"));
    EXPECT_EQ(LinuxAnalytics().filePath(), folder.path() + QStringLiteral("/Pelzu/analytics.jsonl"));
}

TEST(Collection, StartsOff)
{
    // Both kinds of collection are opt-in: a fresh object reports them off.
    EXPECT_FALSE(platform::plugins::LinuxCrashReporting().isCollectionEnabled());
    EXPECT_FALSE(LinuxAnalytics().isAnalyticsCollectionEnabled());
}

TEST(Collection, NothingIsInForceUntilTheProgramInstallsIt)
{
    using platform::plugins::Analytics;
    using platform::plugins::CrashReporting;
    // Unlike the app group locator, which the test program installs at start-up, these start null,
    // so no earlier code in this process may have set them.
    EXPECT_EQ(Analytics::instance(), nullptr);
    EXPECT_EQ(CrashReporting::instance(), nullptr);
    const auto analytics = std::make_shared<LinuxAnalytics>();
    const auto reporting = std::make_shared<platform::plugins::LinuxCrashReporting>();
    Analytics::setInstance(analytics);
    CrashReporting::setInstance(reporting);
    EXPECT_EQ(Analytics::instance(), analytics);
    EXPECT_EQ(CrashReporting::instance(), reporting);
    // Reset to null so that later tests in the same process start from the same state.
    Analytics::setInstance(nullptr);
    CrashReporting::setInstance(nullptr);
    EXPECT_EQ(Analytics::instance(), nullptr);
    EXPECT_EQ(CrashReporting::instance(), nullptr);
}

} // namespace
