#pragma once

#include "platform/icmp/SimplePingError.h"

#include <QString>

namespace host {

// Why a ping failed: the echo client's own error, or no reply in time.
struct PingError
{
    static constexpr char timeoutDomain[] = "PlainPingErrorDomain";
    static constexpr int timeoutCode = -100;

    QString domain;
    int code = 0;
    QString localizedDescription;
    QString localizedFailureReason;

    // No reply before the ping's time-out.
    static PingError timedOut();
    static PingError fromEchoClient(const platform::icmp::SimplePingError &error);

    bool isTimeout() const { return domain == QLatin1String(timeoutDomain) && code == timeoutCode; }

    friend bool operator==(const PingError &, const PingError &) = default;
};

} // namespace host
