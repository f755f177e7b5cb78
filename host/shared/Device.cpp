#include "host/shared/Device.h"

#include "host/shared/IpLookupService.h"

#include <QRegularExpression>

namespace host {

bool Device::isHostName(const QString &text)
{
    // Escaped dots: only a real dot separates the labels. The whole text must match.
    // One compiled pattern per thread: the readers run on any thread.
    thread_local const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(^(?!:\/\/)([a-zA-Z0-9-_]+\.)*[a-zA-Z0-9][a-zA-Z0-9-_]+\.[a-zA-Z]{2,11}?)")));
    return pattern.match(text).hasMatch();
}

std::optional<QString> Device::ipAddress() const
{
    if (isHostName(_ipAddress))
        return IpLookupService::ipLookup(_ipAddress);
    return _ipAddress;
}

} // namespace host
