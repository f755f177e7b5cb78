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

QByteArray encode(WidgetHostMessage message)
{
    const QLatin1StringView line = text(message);
    return QByteArray(line.data(), line.size()) + '\n';
}

std::optional<WidgetHostMessage> decodeWidgetHostMessage(QByteArrayView line)
{
    for (const WidgetHostMessage message :
         {WidgetHostMessage::reloadAllTimelines, WidgetHostMessage::reloadAllControls})
        if (line == QByteArrayView(text(message).data(), text(message).size()))
            return message;
    return std::nullopt;
}

} // namespace platform::widgetkit
