#include "platform/icmp/HostLookup.h"

#include "platform/posix/AddressLookup.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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

// A dotted-quad IPv4 address without the resolver: most pings name one.
bool parseDottedQuad(const QByteArray &host, ResolvedAddress *found)
{
    in_addr address{};
    if (host.contains('\0') || inet_pton(AF_INET, host.constData(), &address) != 1)
        return false;
    sockaddr_in ipv4{};
    ipv4.sin_family = AF_INET;
    ipv4.sin_addr = address;
    std::memcpy(&found->address, &ipv4, sizeof ipv4);
    found->length = sizeof ipv4;
    return true;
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
            if (alive)
                deliver(alive, outcome);
        },
        Qt::QueuedConnection);
}

void HostLookup::deliver(const std::shared_ptr<HostLookup> &alive, const Outcome &outcome)
{
    if (outcome.error)
        alive->_callback(nullptr, &*outcome.error);
    else
        alive->_callback(&outcome.address, nullptr);
}

// Answers to numeric addresses, parsed in start() on the main thread and
// handed out together by one posted call: thousands of pings started at once
// then cost one event, not one each. Main thread only.
struct HostLookup::NumericAnswers
{
    std::vector<std::pair<std::weak_ptr<HostLookup>, Outcome>> queued;
    // Where the call was posted; the call goes with that application object.
    QPointer<QObject> postedTo;
};

// As post(), from the main thread, in the order of the calls.
void HostLookup::postNumeric(std::weak_ptr<HostLookup> lookup, Outcome outcome)
{
    static NumericAnswers answers;
    QObject *const application = QCoreApplication::instance();
    if (answers.postedTo != application)
        answers.queued.clear();
    answers.queued.emplace_back(std::move(lookup), std::move(outcome));
    if (answers.postedTo == application)
        return;
    answers.postedTo = application;
    QMetaObject::invokeMethod(
        application,
        [] {
            answers.postedTo = nullptr;
            // Callbacks may start lookups: those wait for the next call.
            const auto batch = std::exchange(answers.queued, {});
            for (const auto &[weak, answer] : batch) {
                // Held for the call, so the callback stays in place even if it drops the last handle.
                if (const std::shared_ptr<HostLookup> alive = weak.lock())
                    deliver(alive, answer);
            }
        },
        Qt::QueuedConnection);
}

ResolvedAddress HostLookup::resolve(const QByteArray &host, int flags, SimplePingError *error)
{
    const posix::AddressLookupResult result = posix::lookupAddresses(host, AF_UNSPEC, flags);
    if (result.status != 0) {
        *error = SimplePingError::fromResolver(result.status, result.systemError);
        return {};
    }
    if (result.addresses.empty()) {
        *error = SimplePingError::fromResolver(EAI_NONAME, 0);
        return {};
    }
    return result.addresses.front();
}

std::shared_ptr<HostLookup> HostLookup::start(const QString &host, Callback callback)
{
    Q_ASSERT(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread());
    openRelay();
    auto lookup = std::make_shared<HostLookup>(std::move(callback));
    const QByteArray name = host.toUtf8();

    // Parsing a numeric address never blocks: no thread for it.
    ResolvedAddress numeric;
    if (parseDottedQuad(name, &numeric)) {
        postNumeric(lookup, Outcome{numeric, std::nullopt});
        return lookup;
    }
    SimplePingError numericError;
    numeric = resolve(name, AI_NUMERICHOST, &numericError);
    const bool notNumeric = numeric.length == 0 && numericError.code == EAI_NONAME &&
                            numericError.domain == QLatin1String(SimplePingError::netDbDomain);
    if (!notNumeric) {
        postNumeric(lookup, Outcome{numeric, numeric.length != 0 ? std::nullopt : std::optional(numericError)});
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
