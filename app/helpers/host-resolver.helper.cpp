#include "helpers/host-resolver.helper.h"

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QThreadPool>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>
#include <optional>

namespace app {

namespace {

struct LookupOutcome
{
    QList<QHostAddress> addresses;
    std::optional<QString> failure;
};

LookupOutcome lookupOn(const QByteArray &host, int family)
{
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_DGRAM; // one entry per address, not one per socket type
    addrinfo *found = nullptr;
    const int rc = ::getaddrinfo(host.constData(), nullptr, &hints, &found);
    if (rc == EAI_NONAME || rc == EAI_NODATA || rc == EAI_ADDRFAMILY)
        return {};
    if (rc != 0)
        return {{}, QString::fromLocal8Bit(::gai_strerror(rc))};
    LookupOutcome outcome;
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        if ((entry->ai_family == AF_INET || entry->ai_family == AF_INET6) && entry->ai_addr &&
            (family == AF_UNSPEC || entry->ai_family == family))
            outcome.addresses.append(QHostAddress(entry->ai_addr));
    }
    ::freeaddrinfo(found);
    return outcome;
}

} // namespace

QCoro::Task<QList<QHostAddress>> SystemHostResolver::lookupIpv4(QString host)
{
    return lookup(std::move(host), AF_INET);
}

QCoro::Task<QList<QHostAddress>> SystemHostResolver::lookupAnyFamily(QString host)
{
    return lookup(std::move(host), AF_UNSPEC);
}

QCoro::Task<QList<QHostAddress>> SystemHostResolver::lookup(QString host, int family)
{
    const QByteArray name = host.toUtf8();
    // A NUL would cut the name short and ask for another host.
    if (name.isEmpty() || name.contains('\0'))
        co_return QList<QHostAddress>{};

    auto promise = std::make_shared<QPromise<LookupOutcome>>();
    QFuture<LookupOutcome> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, name, family] {
        promise->addResult(lookupOn(name, family));
        promise->finish();
    });
    const LookupOutcome outcome = co_await future;
    if (outcome.failure)
        throw AddressResolutionError(QStringLiteral("Failed host lookup: '%1' (%2)").arg(host, *outcome.failure));
    co_return outcome.addresses;
}

} // namespace app
