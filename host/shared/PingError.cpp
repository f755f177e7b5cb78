/*
 * Makes the PingError values that pings report: a fixed time-out error with localized texts, or
 * the echo client's own error carried over.
 */
#include "host/shared/PingError.h"

#include <QCoreApplication>

namespace host {

namespace {

constexpr char timeoutKey[] = "ping timed out";

// The translation under `key` where one is installed, else `defaultValue`.
QString localized(const char *key, const char *defaultValue)
{
    const QString text = QCoreApplication::translate("PingError", key);
    // translate() hands back the key itself when no translation is installed, and that is how the
    // default text gets picked.
    return text == QLatin1String(key) ? QString::fromUtf8(defaultValue) : text;
}

} // namespace

PingError PingError::timedOut()
{
    return {QString::fromLatin1(timeoutDomain), timeoutCode,
            localized(timeoutKey, "Hostname or address not reachable, or network is powered off"),
            localized(timeoutKey, "Please check the hostname or the address")};
}

PingError PingError::fromEchoClient(const platform::icmp::SimplePingError &error)
{
    return {error.domain, error.code, error.description, QString()};
}

} // namespace host
