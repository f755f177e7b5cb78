/*
 * Checks URL opening in two layers. LinuxUrlOpener's canOpen accepts http and https addresses with
 * a host, whatever the case of the scheme, and refuses every other scheme, bare fragments and
 * empty input. The free function openLink is then run against a recording fake opener: it must
 * skip text that isn't a valid URL, ask canOpen first and call open only on a yes. The last test
 * installs the fake as the process-wide UrlOpener instance and removes it again.
 */
#include "platform/plugins/url_opener/LinuxUrlOpener.h"
#include "support/FakeUrlOpener.h"

#include <gtest/gtest.h>

namespace {

using platform::plugins::LinuxUrlOpener;
using platform::plugins::openLink;
using platform::plugins::UrlOpener;

TEST(LinuxUrlOpener, OpensOnlyWebAddresses)
{
    struct Case
    {
        const char *address;
        bool openable;
    } const cases[] = {
        {"https://pelzu.example/linux#about", true},
        {"https://pelzu.example/linux?modalRef=pelzuTutorial#about", true},
        {"http://pelzu.example/", true},
        {"HTTPS://PELZU.EXAMPLE/", true},
        {"file:///etc/passwd", false},
        {"ftp://pelzu.example/", false},
        {"mailto:someone@pelzu.example", false},
        {"javascript:alert(1)", false},
        {"pelzu://device/select?deviceId=1", false},
        {"https://", false},
        {"#about", false},
        {"", false},
    };
    LinuxUrlOpener opener;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        // SCOPED_TRACE labels any failure with the address being checked, since every case shares
        // one loop.
        EXPECT_EQ(opener.canOpen(QUrl(QString::fromLatin1(c.address))), c.openable);
    }
    // Refused without reaching the desktop.
    EXPECT_FALSE(opener.open(QUrl(QStringLiteral("file:///etc/passwd"))));
}

TEST(OpenLink, AsksFirstAndOpensOnlyWhatCanBeOpened)
{
    // The fake records each canOpen question in asked and each opened URL in opened. refuseAll
    // makes it answer no to every question.
    testsupport::FakeUrlOpener opener;
    EXPECT_TRUE(openLink(opener, QStringLiteral("https://pelzu.example/linux#troubleshooting")));
    ASSERT_EQ(opener.asked.size(), 1);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0], QUrl(QStringLiteral("https://pelzu.example/linux#troubleshooting")));

    // Not openable: asked, never opened.
    EXPECT_FALSE(openLink(opener, QStringLiteral("file:///etc/passwd")));
    EXPECT_EQ(opener.asked.size(), 2);
    EXPECT_EQ(opener.opened.size(), 1);

    // Not even an address: nobody is asked.
    EXPECT_FALSE(openLink(opener, QStringLiteral("https://exa mple.com/")));
    EXPECT_EQ(opener.asked.size(), 2);

    // An opener that refuses everything is asked and that is all.
    opener.refuseAll = true;
    EXPECT_FALSE(openLink(opener, QStringLiteral("https://pelzu.example/linux")));
    EXPECT_EQ(opener.asked.size(), 3);
    EXPECT_EQ(opener.opened.size(), 1);
}

TEST(OpenLink, UsesTheOpenerInForce)
{
    auto fake = std::make_shared<testsupport::FakeUrlOpener>();
    // The instance is process-wide, so the test sets it back to null before it ends and later
    // tests see no opener.
    UrlOpener::setInstance(fake);
    EXPECT_TRUE(openLink(QStringLiteral("https://pelzu.example/linux#pelzu-companion")));
    EXPECT_EQ(fake->opened.size(), 1);
    UrlOpener::setInstance(nullptr);
    EXPECT_EQ(UrlOpener::instance(), nullptr);
    // None installed: the link goes nowhere.
    EXPECT_FALSE(openLink(QStringLiteral("https://pelzu.example/linux#pelzu-companion")));
    EXPECT_EQ(fake->opened.size(), 1);
}

} // namespace
