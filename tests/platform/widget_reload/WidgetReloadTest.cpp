#include "platform/plugins/widget_reload/LinuxWidgetReload.h"
#include "platform/widgetkit/WidgetHostMessage.h"

#include "support/EventLoop.h"
#include "support/FdCount.h"
#include "support/RecordingWidgetReload.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::plugins::LinuxWidgetReload;
using platform::plugins::WidgetReload;
using platform::widgetkit::WidgetHostMessage;
using platform::widgetkit::WidgetHostSocket;

namespace {

// A stand-in widget host: keeps every line it is sent.
class LineServer
{
public:
    bool listen(const QString &path) { return _server.listen(path); }

    void readPending()
    {
        while (QLocalSocket *socket = _server.nextPendingConnection())
            _sockets.append(socket);
        for (QLocalSocket *socket : _sockets) {
            socket->waitForReadyRead(0);
            while (socket->canReadLine())
                lines.append(socket->readLine().chopped(1));
        }
    }

    QList<QByteArray> lines;

private:
    QLocalServer _server;
    QList<QLocalSocket *> _sockets; // children of the server
};

TEST(WidgetReload, AsksTheWidgetHostToReloadEveryTimeline)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    LineServer host;
    ASSERT_TRUE(host.listen(WidgetHostSocket::path(folder.path())));

    LinuxWidgetReload reload(folder.path());
    reload.reloadAllTimelines();
    reload.reloadAllTimelines();
    ASSERT_TRUE(testsupport::runUntil([&] {
        host.readPending();
        return host.lines.size() == 2;
    }));
    for (const QByteArray &line : host.lines)
        EXPECT_EQ(platform::widgetkit::decodeWidgetHostMessage(line), WidgetHostMessage::reloadAllTimelines);
}

TEST(WidgetReload, IsDroppedWithoutAWidgetHost)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const int descriptors = testsupport::openFileDescriptorCount();
    LinuxWidgetReload(folder.path()).reloadAllTimelines();
    LinuxWidgetReload(folder.path() + QStringLiteral("/missing")).reloadAllTimelines();
    EXPECT_EQ(testsupport::openFileDescriptorCount(), descriptors); // nothing left behind
}

TEST(WidgetReload, TheInstanceCanBeReplacedAndRestored)
{
    auto recording = std::make_shared<testsupport::RecordingWidgetReload>();
    WidgetReload::setInstance(recording);
    WidgetReload::instance()->reloadAllTimelines();
    EXPECT_EQ(recording->reloads, 1);
    WidgetReload::setInstance(nullptr);
    EXPECT_NE(dynamic_cast<LinuxWidgetReload *>(WidgetReload::instance().get()), nullptr);
}

} // namespace
