/*
 * Turns errno values and getaddrinfo results into SimplePingError values carrying a domain, a code
 * and a text.
 */
#include "platform/icmp/SimplePingError.h"

#include <netdb.h>

namespace platform::icmp {

SimplePingError SimplePingError::fromErrno(int error)
{
    // qt_error_string is safe on any thread, unlike strerror.
    return {QString::fromLatin1(posixDomain), error, qt_error_string(error)};
}

SimplePingError SimplePingError::fromResolver(int eaiCode, int savedErrno)
{
    // EAI_SYSTEM puts the real cause in errno, so that is reported in the POSIX domain instead.
    if (eaiCode == EAI_SYSTEM)
        return fromErrno(savedErrno);
    return {QString::fromLatin1(netDbDomain), eaiCode, QString::fromLocal8Bit(gai_strerror(eaiCode))};
}

} // namespace platform::icmp
