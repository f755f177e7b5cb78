/*
 * Tests LinuxDeepLinks on its own and fed by a DeepLinkServer. initialLink() returns the link
 * given at construction on every call. Links delivered before any listener are queued and handed
 * over in order from the event loop after listen(). Later links reach the listener directly until
 * the subscription is cancelled.
 */
#include "platform/plugins/deep_links/LinuxDeepLinks.h"
#include "platform/plugins/deep_links/DeepLinkServer.h"
#include "support/EventLoop.h"
#include "support/WaitForTask.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::plugins;
using namespace std::chrono_literals;
using testsupport::runUntil;
using testsupport::waitForTask;

namespace {

TEST(LinuxDeepLinksTest, InitialLinkIsTheOneGivenAtStart)
{
    LinuxDeepLinks started(QStringLiteral("pelzu://device/select?deviceId=4"));
    // waitForTask waits for the task returned by initialLink() and gives back its value.
    EXPECT_EQ(waitForTask(started.initialLink()), QStringLiteral("pelzu://device/select?deviceId=4"));
    EXPECT_EQ(waitForTask(started.initialLink()), QStringLiteral("pelzu://device/select?deviceId=4"))
        << "asking again gives the same link";
    LinuxDeepLinks plain;
    EXPECT_EQ(waitForTask(plain.initialLink()), std::nullopt);
}

TEST(LinuxDeepLinksTest, LinksFromBeforeTheFirstListenAreKeptInOrder)
{
    LinuxDeepLinks links;
    links.deliver(QStringLiteral("a"));
    links.deliver(QStringLiteral("b"));

    QStringList heard;
    auto subscription = links.listen([&](const QString &link) { heard << link; });
    // Queued links are posted from listen(), not called from inside it, so nothing is heard yet.
    EXPECT_TRUE(heard.isEmpty()) << "not from inside listen()";
    links.deliver(QStringLiteral("c")); // behind the kept ones
    ASSERT_TRUE(runUntil([&] { return heard.size() == 3; }));
    EXPECT_EQ(heard, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

    links.deliver(QStringLiteral("d"));
    // Once listening, deliver() calls the listener at once; no event loop turn is needed.
    EXPECT_EQ(heard.size(), 4) << "once listened to, links go straight through";
    subscription.cancel();
    links.deliver(QStringLiteral("e"));
    // Running every posted event proves nothing was queued for the cancelled listener.
    testsupport::drainPostedEvents();
    EXPECT_EQ(heard.size(), 4);
}

TEST(LinuxDeepLinksTest, ServerFeedsTheLaterLinks)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString folder = temporary.path() + QStringLiteral("/pelzu");
    LinuxDeepLinks links(QStringLiteral("pelzu://device/select?deviceId=1"));
    DeepLinkServer server(DeepLinkServerOptions{folder});
    QObject::connect(&server, &DeepLinkServer::linkReceived, &server,
                     [&links](const QString &link) { links.deliver(link); });
    ASSERT_FALSE(server.listen());

    QStringList heard;
    auto subscription = links.listen([&](const QString &link) { heard << link; });
    QProcess later;
    later.start(QString::fromUtf8(DEEP_LINK_CLIENT_PATH),
                {QStringLiteral("forward"), folder, QStringLiteral("pelzu://device/reboot?deviceId=2")});
    // runUntil keeps the loop turning so the in-process server can take the link while the client
    // waits.
    ASSERT_TRUE(runUntil([&] { return later.state() == QProcess::NotRunning; }));
    EXPECT_EQ(later.exitCode(), 0);
    ASSERT_TRUE(runUntil([&] { return !heard.isEmpty(); }));
    EXPECT_EQ(heard, QStringList{QStringLiteral("pelzu://device/reboot?deviceId=2")});
}

} // namespace
