/*
 * Resolves host names through the system lookup without blocking the caller. lookup rejects empty
 * names and names with a NUL, then runs lookupOn on the global thread pool and awaits the QFuture
 * of a shared QPromise. lookupOn turns the lookup status into either addresses or a failure
 * message, and lookup rethrows that message as AddressResolutionError.
 */
#include "helpers/host-resolver.helper.h"

#include "platform/posix/AddressLookup.h"

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QThreadPool>

#include <netdb.h>

#include <memory>
#include <optional>

namespace app {

namespace {

// The worker's answer: the addresses, or the resolver's message when the lookup failed; both empty
// means the name has no addresses.
struct LookupOutcome
{
    QList<QHostAddress> addresses;
    std::optional<QString> failure;
};

LookupOutcome lookupOn(const QByteArray &host, int family)
{
    const platform::posix::AddressLookupResult result = platform::posix::lookupAddresses(host, family);
    // A name without addresses (of this family) is an answer, not a failure.
    if (result.status == EAI_NONAME || result.status == EAI_NODATA || result.status == EAI_ADDRFAMILY)
        return {};
    // Any other nonzero status is a real failure, carried as the text gai_strerror gives for it.
    if (result.status != 0)
        return {{}, QString::fromLocal8Bit(::gai_strerror(result.status))};
    LookupOutcome outcome;
    for (const platform::posix::ResolvedSocketAddress &found : result.addresses)
        outcome.addresses.append(QHostAddress(reinterpret_cast<const sockaddr *>(&found.address)));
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

    // Shared so that both the pool task and this coroutine keep the promise alive until finish has
    // run.
    auto promise = std::make_shared<QPromise<LookupOutcome>>();
    QFuture<LookupOutcome> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, name, family] {
        promise->addResult(lookupOn(name, family));
        promise->finish();
    });
    // A failure is thrown here, on the awaiting side, rather than inside the worker.
    const LookupOutcome outcome = co_await future;
    if (outcome.failure)
        throw AddressResolutionError(QStringLiteral("Failed host lookup: '%1' (%2)").arg(host, *outcome.failure));
    co_return outcome.addresses;
}

} // namespace app
