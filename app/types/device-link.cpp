/*
 * Turns link text into a DeviceLink: QUrl checks validity and the host, QUrlQuery supplies the
 * deviceId, and the first path segment, lower-cased, is mapped to an action. An unknown word, an
 * empty segment or no path at all leaves the action NONE, but the link still parses.
 */
#include "types/device-link.h"

#include <QUrl>
#include <QUrlQuery>

namespace app {

namespace {

constexpr auto deviceHost = "device";
constexpr auto deviceIdKey = "deviceId";

DeviceLinkAction actionFor(const QString &word)
{
    if (word == QLatin1String("wake-up"))
        return DeviceLinkAction::WAKE_UP;
    if (word == QLatin1String("shutdown"))
        return DeviceLinkAction::SHUTDOWN;
    if (word == QLatin1String("reboot"))
        return DeviceLinkAction::REBOOT;
    if (word == QLatin1String("sleep"))
        return DeviceLinkAction::SLEEP;
    if (word == QLatin1String("lock"))
        return DeviceLinkAction::LOCK;
    return DeviceLinkAction::NONE;
}

// The first segment of the path (an empty one counts), or none for an empty path.
std::optional<QString> firstPathSegment(const QUrl &url)
{
    // For example "/wake-up/extra" gives "wake-up", and "/" gives an empty segment, which maps to
    // NONE; a path without a leading slash is split as it stands.
    QString path = url.path(QUrl::FullyDecoded);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    else if (path.isEmpty())
        return std::nullopt;
    return path.section(QLatin1Char('/'), 0, 0);
}

} // namespace

std::optional<DeviceLink> DeviceLink::parse(const QString &link)
{
    const QUrl url(link);
    if (!url.isValid() || url.host() != QLatin1String(deviceHost)) // QUrl gives hosts lower-cased
        return std::nullopt;
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QLatin1String(deviceIdKey)))
        return std::nullopt;

    DeviceLink parsed;
    // Fully decoded, so "deviceId=%37" yields "7".
    parsed.deviceId = query.queryItemValue(QLatin1String(deviceIdKey), QUrl::FullyDecoded);
    if (const auto word = firstPathSegment(url))
        parsed.action = actionFor(word->toLower());
    return parsed;
}

} // namespace app
