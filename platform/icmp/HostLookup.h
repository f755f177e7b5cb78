#pragma once

#include "platform/icmp/SimplePingError.h"
#include "platform/posix/AddressLookup.h"

#include <QString>

#include <sys/socket.h>

#include <functional>
#include <memory>
#include <optional>

namespace platform::icmp {

// The first address the resolver gives for a host, of either family.
using ResolvedAddress = posix::ResolvedSocketAddress;

// One host-name resolution that answers on the application's main thread.
//
// Numeric addresses are parsed at once; names go to the system resolver on a
// thread of their own, because it blocks for as long as DNS takes. Either way
// the answer arrives through the main event loop, never inside start(), and
// never once the returned handle has been dropped: dropping it is how a
// lookup is cancelled, even while the resolver is still busy.
class HostLookup
{
public:
    using Callback = std::function<void(const ResolvedAddress *address, const SimplePingError *error)>;

    // Call on the application's main thread, with a QCoreApplication alive.
    [[nodiscard]] static std::shared_ptr<HostLookup> start(const QString &host, Callback callback);

    // Blocking resolution as the worker does it; the error when there is no address.
    static ResolvedAddress resolve(const QByteArray &host, int flags, SimplePingError *error);

    explicit HostLookup(Callback callback);

private:
    struct Outcome
    {
        ResolvedAddress address;
        std::optional<SimplePingError> error;
    };
    static void post(std::weak_ptr<HostLookup> lookup, Outcome outcome);
    struct NumericAnswers;
    static void postNumeric(std::weak_ptr<HostLookup> lookup, Outcome outcome);
    static void deliver(const std::shared_ptr<HostLookup> &alive, const Outcome &outcome);

    Callback _callback;
};

} // namespace platform::icmp
