/*
 * Checks that LinuxWidgetReload sends one framed reload-all-timelines message to a local socket in
 * a given folder for each call. It also checks that the call returns without leaving file
 * descriptors open when nothing listens there, and that WidgetReload::instance() reports only what
 * setInstance installed. FrameServer accepts connections on that socket, and readPending splits
 * the bytes it collects into length-prefixed payloads, which the first test decodes.
 */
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

// A stand-in widget host: keeps the payload of every frame it is sent.
class FrameServer
{
public:
    bool listen(const QString &path) { return _server.listen(path); }

    void readPending()
    {
        while (QLocalSocket *socket = _server.nextPendingConnection())
            _sockets.append(std::make_pair(socket, QByteArray()));
        for (auto &[socket, received] : _sockets) {
            // A zero timeout only polls, so readPending never blocks; runUntil calls it again and
            // again until enough frames have arrived.
            socket->waitForReadyRead(0);
            received += socket->readAll();
            // A 4-byte big-endian size, then the payload.
            while (received.size() >= 4) {
                const auto *size = reinterpret_cast<const uchar *>(received.constData());
                // For example, the header bytes 00 00 00 14 give a length of 20, so the whole
                // frame needs 24 bytes; a shorter buffer keeps its partial frame for the next
                // call.
                const qsizetype length = (qsizetype(size[0]) << 24) | (size[1] << 16) | (size[2] << 8) | size[3];
                if (received.size() < 4 + length)
                    break;
                payloads.append(received.mid(4, length));
                // Removing only the frame just consumed lets one read carry several frames, as two
                // quick reloads may arrive together on one socket or on two.
                received.remove(0, 4 + length);
            }
        }
    }

    QList<QByteArray> payloads;

private:
    QLocalServer _server;
    QList<std::pair<QLocalSocket *, QByteArray>> _sockets; // sockets are children of the server
};

TEST(WidgetReload, AsksTheWidgetHostToReloadEveryTimeline)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    FrameServer host;
    ASSERT_TRUE(host.listen(WidgetHostSocket::path(folder.path())));

    LinuxWidgetReload reload(folder.path());
    // Two calls must give two payloads, so a second request may not be merged into one that is
    // still pending.
    reload.reloadAllTimelines();
    reload.reloadAllTimelines();
    ASSERT_TRUE(testsupport::runUntil([&] {
        host.readPending();
        return host.payloads.size() == 2;
    }));
    for (const QByteArray &payload : host.payloads)
        EXPECT_EQ(platform::widgetkit::decodeWidgetHostMessage(payload), WidgetHostMessage::reloadAllTimelines);
}

TEST(WidgetReload, IsDroppedWithoutAWidgetHost)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const int descriptors = testsupport::openFileDescriptorCount();
    LinuxWidgetReload(folder.path()).reloadAllTimelines();
    // A folder with no socket and a folder that does not exist are both covered, and neither may
    // leave a descriptor behind.
    LinuxWidgetReload(folder.path() + QStringLiteral("/missing")).reloadAllTimelines();
    EXPECT_EQ(testsupport::openFileDescriptorCount(), descriptors); // nothing left behind
}

TEST(WidgetReload, OnlyTheInstalledReloadIsInForce)
{
    // Expects a process where no earlier test left an instance installed; the final
    // setInstance(nullptr) restores this state for later tests.
    EXPECT_EQ(WidgetReload::instance(), nullptr);
    auto recording = std::make_shared<testsupport::RecordingWidgetReload>();
    WidgetReload::setInstance(recording);
    WidgetReload::instance()->reloadAllTimelines();
    EXPECT_EQ(recording->reloads, 1);
    WidgetReload::setInstance(nullptr);
    EXPECT_EQ(WidgetReload::instance(), nullptr);
}

} // namespace
