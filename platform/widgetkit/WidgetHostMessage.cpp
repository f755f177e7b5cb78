/*
 * Builds and reads the widget host's request frames: each message maps to a fixed text, sent after
 * a 4-byte big-endian length, and a received payload is matched back against those texts.
 */
#include "platform/widgetkit/WidgetHostMessage.h"

#include "platform/posix/RuntimeFolder.h"

namespace platform::widgetkit {

QString WidgetHostSocket::defaultDirectory()
{
    return posix::runtimeFolderPath();
}

QString WidgetHostSocket::path(const QString &directory)
{
    return directory + QLatin1Char('/') + QLatin1String(fileName);
}

QLatin1StringView text(WidgetHostMessage message)
{
    switch (message) {
    case WidgetHostMessage::reloadAllTimelines:
        return QLatin1StringView("reload all timelines");
    case WidgetHostMessage::reloadAllControls:
        return QLatin1StringView("reload all controls");
    }
    Q_UNREACHABLE();
}

namespace {

QByteArray frame(QLatin1StringView payload)
{
    const quint32 size = quint32(payload.size());
    QByteArray frame;
    // Most significant byte first, each char() keeping the low 8 bits of its shift; "reload all
    // timelines" has 20 bytes, giving 00 00 00 14.
    frame.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    return frame.append(payload.data(), payload.size());
}

} // namespace

QByteArray encode(WidgetHostMessage message)
{
    return frame(text(message));
}

QByteArray encodeRefusal()
{
    return frame(QLatin1StringView(WidgetHostSocket::refusal));
}

std::optional<WidgetHostMessage> decodeWidgetHostMessage(QByteArrayView payload)
{
    // The payload is compared whole, without its length prefix; any other text, the refusal
    // included, gives none.
    for (const WidgetHostMessage message :
         {WidgetHostMessage::reloadAllTimelines, WidgetHostMessage::reloadAllControls})
        if (payload == QByteArrayView(text(message).data(), text(message).size()))
            return message;
    return std::nullopt;
}

} // namespace platform::widgetkit
