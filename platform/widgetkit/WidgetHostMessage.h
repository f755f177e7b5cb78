#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>

#include <chrono>
#include <optional>

namespace platform::widgetkit {

// What programs ask of the widget host. The host listens on a Unix stream
// socket in the user's runtime folder (created 0700, peers checked to be the
// same user); each request is one frame of the local-socket server (a 4-byte
// big-endian size, then the request's text) on a connection of its own. The
// sender then closes its writing side; the host answers nothing and closes once
// it has read the request, unless it turns the peer away (all its slots taken):
// then it sends one refusal frame before closing. Both ends use this header, so
// the texts live only here.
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
    // The payload of the frame a turned-away peer is sent.
    static constexpr char refusal[] = "turned away";
    // A connection without a whole request for this long is dropped, freeing its slot.
    static constexpr std::chrono::milliseconds idleTimeout{1000};
    // A turned-away request is sent once more after this: by then the peers that were
    // idle when it came have been dropped.
    static constexpr std::chrono::milliseconds retryDelay = idleTimeout + std::chrono::milliseconds(250);

    // $XDG_RUNTIME_DIR/pelzu, the folder of every local socket of the system.
    static QString defaultDirectory();
    static QString path(const QString &directory);
};

QLatin1StringView text(WidgetHostMessage message);

// The message as sent: one frame holding its text.
QByteArray encode(WidgetHostMessage message);

// The refusal frame, as the host sends it.
QByteArray encodeRefusal();

// One received frame's payload; none for anything unknown.
std::optional<WidgetHostMessage> decodeWidgetHostMessage(QByteArrayView payload);

} // namespace platform::widgetkit
