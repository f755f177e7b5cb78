#include "platform/icmp/HostLookup.h"

#include <QCoreApplication>
#include <QThread>

#include <netdb.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform::icmp {

namespace {

// Workers hand results to the application object. A worker can outlive it (a
// slow resolver at exit), so posting is allowed only while it exists.
std::mutex g_relayMutex;
bool g_relayOpen = false;

void closeRelay()
{
    const std::lock_guard lock(g_relayMutex);
    g_relayOpen = false;
}

void openRelay()
{
    const std::lock_guard lock(g_relayMutex);
    if (!g_relayOpen) {
        g_relayOpen = true;
        // Runs when this application object is destroyed.
        qAddPostRoutine(closeRelay);
    }
}

} // namespace

HostLookup::HostLookup(Callback callback)
    : _callback(std::move(callback))
{
}

// Delivers on the main thread unless the lookup has been dropped meanwhile.
void HostLookup::post(std::weak_ptr<HostLookup> lookup, Outcome outcome)
{
    const std::lock_guard lock(g_relayMutex);
    if (!g_relayOpen)
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [lookup = std::move(lookup), outcome = std::move(outcome)] {
            // Held for the call, so the callback stays in place even if it drops the last handle.
            const std::shared_ptr<HostLookup> alive = lookup.lock();
            if (!alive)
                return;
            if (outcome.error)
                alive->_callback(nullptr, &*outcome.error);
            else
                alive->_callback(&outcome.address, nullptr);
        },
        Qt::QueuedConnection);
}

ResolvedAddress HostLookup::resolve(const QByteArray &host, int flags, SimplePingError *error)
{
    // A NUL inside the text would make the resolver look up only its start.
    if (host.contains('\0')) {
        *error = SimplePingError::fromResolver(EAI_NONAME, 0);
        return {};
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM; // one entry per address
    hints.ai_flags = flags;
    addrinfo *list = nullptr;
    errno = 0;
    const int status = getaddrinfo(host.constData(), nullptr, &hints, &list);
    if (status != 0) {
        *error = SimplePingError::fromResolver(status, errno);
        return {};
    }
    ResolvedAddress found;
    for (const addrinfo *entry = list; entry; entry = entry->ai_next) {
        if ((entry->ai_family == AF_INET || entry->ai_family == AF_INET6) && entry->ai_addr &&
            entry->ai_addrlen <= sizeof found.address) {
            std::memcpy(&found.address, entry->ai_addr, entry->ai_addrlen);
            found.length = entry->ai_addrlen;
            break;
        }
    }
    freeaddrinfo(list);
    if (found.length == 0)
        *error = SimplePingError::fromResolver(EAI_NONAME, 0);
    return found;
}

std::shared_ptr<HostLookup> HostLookup::start(const QString &host, Callback callback)
{
    Q_ASSERT(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread());
    openRelay();
    auto lookup = std::make_shared<HostLookup>(std::move(callback));
    const QByteArray name = host.toUtf8();

    // Parsing a numeric address never blocks: no thread for it.
    SimplePingError numericError;
    ResolvedAddress numeric = resolve(name, AI_NUMERICHOST, &numericError);
    const bool notNumeric = numeric.length == 0 && numericError.code == EAI_NONAME &&
                            numericError.domain == QLatin1String(SimplePingError::netDbDomain);
    if (!notNumeric) {
        post(lookup, Outcome{numeric, numeric.length != 0 ? std::nullopt : std::optional(numericError)});
        return lookup;
    }

    try {
        std::thread([name, weak = std::weak_ptr<HostLookup>(lookup)]() mutable {
            Outcome outcome;
            SimplePingError error;
            outcome.address = resolve(name, 0, &error);
            if (outcome.address.length == 0)
                outcome.error = error;
            post(std::move(weak), std::move(outcome));
        }).detach();
    } catch (const std::system_error &failure) {
        post(lookup, Outcome{{}, SimplePingError::fromErrno(failure.code().value())});
    }
    return lookup;
}

} // namespace platform::icmp
