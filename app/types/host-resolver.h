#pragma once

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <stdexcept>

namespace app {

// Why a wake address could not be resolved. Callers turn it into their own
// alert and never show message().
class AddressResolutionError : public std::runtime_error
{
public:
    static inline const QString unableToParse = QStringLiteral("Unable to parse IP address");
    static inline const QString unableToLookupPrefix = QStringLiteral("Unable to lookup: ");

    explicit AddressResolutionError(const QString &message);
    const QString &message() const noexcept { return _message; }

private:
    QString _message;
};

// Host-name lookup for wake addresses.
class HostResolver
{
public:
    virtual ~HostResolver() = default;

    // The IPv4 addresses of `host` in the resolver's order; an empty list when
    // it has none. Throws AddressResolutionError when the lookup itself fails.
    virtual QCoro::Task<QList<QHostAddress>> lookupIpv4(QString host) = 0;
};

// Host-name lookup for every address family, for what the screens show about
// a wake address (a name with only IPv6 addresses still resolves there).
class AnyAddressResolver
{
public:
    virtual ~AnyAddressResolver() = default;

    // The addresses of `host` of any family, in the resolver's order; an empty
    // list when it has none. Throws AddressResolutionError when the lookup fails.
    virtual QCoro::Task<QList<QHostAddress>> lookupAnyFamily(QString host) = 0;
};

} // namespace app
