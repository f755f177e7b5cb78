#pragma once

#include <QString>

namespace platform::icmp {

// Why the echo client failed: a resolver or system error with its text.
struct SimplePingError
{
    static constexpr char posixDomain[] = "POSIXErrorDomain"; // code is an errno value
    static constexpr char netDbDomain[] = "NetDBErrorDomain"; // code is a getaddrinfo EAI_* value

    QString domain;
    int code = 0;
    QString description;

    static SimplePingError fromErrno(int error);
    static SimplePingError fromResolver(int eaiCode, int savedErrno);

    friend bool operator==(const SimplePingError &, const SimplePingError &) = default;
};

} // namespace platform::icmp
