#include "factories/pelzu-website-url.factory.h"
#include "support/ChildTests.h"
#include "support/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>

#include <gtest/gtest.h>

namespace {

using app::PelzuWebsiteUrlFactory;

const QString builtIn = QStringLiteral("https://pelzu.example/linux");

TEST(PelzuWebsiteUrlFactory, ChoosesBetweenTheBuildAndTheEnvironment)
{
    struct Case
    {
        const char *what;
        std::optional<QString> override;
        QString expected;
        bool warns;
    } const cases[] = {
        {"no override", std::nullopt, builtIn, false},
        {"empty override counts as none", QString(), builtIn, false},
        {"https override", QStringLiteral("https://staging.pelzu.example/linux"),
         QStringLiteral("https://staging.pelzu.example/linux"), false},
        {"https override with port", QStringLiteral("https://localhost:8443/ios"),
         QStringLiteral("https://localhost:8443/ios"), false},
        {"http refused", QStringLiteral("http://pelzu.example/linux"), builtIn, true},
        {"other scheme refused", QStringLiteral("file:///etc/passwd"), builtIn, true},
        {"javascript refused", QStringLiteral("javascript:alert(1)"), builtIn, true},
        {"garbage refused", QStringLiteral("not an address"), builtIn, true},
        {"no host refused", QStringLiteral("https:///linux"), builtIn, true},
        {"fragment refused", QStringLiteral("https://pelzu.example/linux#about"), builtIn, true},
        {"query refused", QStringLiteral("https://pelzu.example/linux?a=b"), builtIn, true},
        {"surrounding space refused", QStringLiteral(" https://pelzu.example/linux"), builtIn, true},
        {"user and password refused", QStringLiteral("https://user:secret@pelzu.example/linux"), builtIn, true},
        {"user name disguising the host refused", QStringLiteral("https://pelzu.app@evil.example/linux"), builtIn,
         true},
        {"empty user information refused", QStringLiteral("https://@pelzu.example/linux"), builtIn, true},
        {"at sign in the path taken", QStringLiteral("https://pelzu.example/@pelzu"),
         QStringLiteral("https://pelzu.example/@pelzu"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto choice = PelzuWebsiteUrlFactory::choose(builtIn, c.override);
        EXPECT_EQ(choice.url, c.expected);
        EXPECT_EQ(choice.warning.has_value(), c.warns);
        if (c.warns) {
            EXPECT_TRUE(choice.warning->contains(*c.override)) << choice.warning->toStdString();
        }
    }
}

TEST(PelzuWebsiteUrlFactory, AnUnusableBuiltInAddressDisablesTheLinks)
{
    const auto plain = PelzuWebsiteUrlFactory::choose(QStringLiteral("http://pelzu.example/linux"), std::nullopt);
    EXPECT_TRUE(plain.url.isEmpty());
    ASSERT_TRUE(plain.warning);

    // A good override still wins.
    const auto rescued = PelzuWebsiteUrlFactory::choose(QStringLiteral("http://pelzu.example/linux"),
                                                        QStringLiteral("https://pelzu.example/linux"));
    EXPECT_EQ(rescued.url, QStringLiteral("https://pelzu.example/linux"));
    EXPECT_FALSE(rescued.warning);
}

TEST(PelzuWebsiteUrlFactory, TheBuildsAddressIsUsableAndStaysFixed)
{
    testsupport::ScopedEnvironment environment;
    environment.unset("PELZU_WEBSITE_URL");
    const QString first = PelzuWebsiteUrlFactory::url();
    EXPECT_TRUE(PelzuWebsiteUrlFactory::isUsable(first)) << first.toStdString();

    // Settled once for the whole run.
    environment.set("PELZU_WEBSITE_URL", "https://elsewhere.example/ios");
    EXPECT_EQ(PelzuWebsiteUrlFactory::url(), first);
}

// Run in a child process by the test below: prints the address in force.
TEST(PelzuWebsiteUrlFactoryChild, PrintUrl)
{
    std::printf("url=%s\n", qPrintable(PelzuWebsiteUrlFactory::url()));
}

TEST(PelzuWebsiteUrlFactory, ReportsARefusedOverrideOnStderr)
{
    const auto run = [](const QByteArray &override) {
        QProcess child;
        auto environment = testsupport::childTestEnvironment();
        environment.insert(QStringLiteral("PELZU_WEBSITE_URL"), QString::fromUtf8(override));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=PelzuWebsiteUrlFactoryChild.PrintUrl")});
        EXPECT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitCode(), 0);
        return std::pair(QString::fromUtf8(child.readAllStandardOutput()),
                         QString::fromUtf8(child.readAllStandardError()));
    };

    const auto [refusedOut, refusedErr] = run("http://pelzu.example/linux");
    EXPECT_FALSE(refusedOut.contains(QStringLiteral("url=http://"))) << refusedOut.toStdString();
    EXPECT_TRUE(refusedOut.contains(QStringLiteral("url=https://"))) << refusedOut.toStdString();
    EXPECT_TRUE(refusedErr.contains(QStringLiteral("PELZU_WEBSITE_URL=\"http://pelzu.example/linux\" is refused")))
        << refusedErr.toStdString();

    const auto [acceptedOut, acceptedErr] = run("https://staging.pelzu.example/ios");
    EXPECT_TRUE(acceptedOut.contains(QStringLiteral("url=https://staging.pelzu.example/ios\n")))
        << acceptedOut.toStdString();
    EXPECT_FALSE(acceptedErr.contains(QStringLiteral("refused"))) << acceptedErr.toStdString();
}

} // namespace
