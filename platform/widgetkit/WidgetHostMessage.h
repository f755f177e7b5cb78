#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>

#include <optional>

namespace platform::widgetkit {

// What programs ask of the widget host. The host listens on a Unix stream
// socket in the user's runtime folder (created 0700, peers checked to be the
// same user); each request is one frame of the local-socket server (a 4-byte
// big-endian size, then the request's text), the connection carries nothing
// back. Both ends use this header, so the texts live only here.
enum class WidgetHostMessage {
    reloadAllTimelines, // "reload all timelines": rebuild every widget's timeline
    reloadAllControls,  // "reload all controls": refresh every quick control
};

struct WidgetHostSocket
{
    // The local-socket server's name: it serves "<name>.sock" under "<name>.lock".
    static constexpr char name[] = "widget-host";
    static constexpr char fileName[] = "widget-host.sock";
    // Longest request text the host needs to accept; anything longer is no request.
    static constexpr qsizetype maxPayload = 64;

    // $XDG_RUNTIME_DIR/pelzu, the folder of every local socket of the system.
    static QString defaultDirectory();
    static QString path(const QString &directory);
};

QLatin1StringView text(WidgetHostMessage message);

// The message as sent: one frame holding its text.
QByteArray encode(WidgetHostMessage message);

// One received frame's payload; none for anything unknown.
std::optional<WidgetHostMessage> decodeWidgetHostMessage(QByteArrayView payload);

} // namespace platform::widgetkit
