#pragma once

#include "host/shared/PingError.h"
#include "host/shared/SimplePingAdapter.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace host {

// Gets either a latency in milliseconds or an error, never both.
using PingCompletion = std::function<void(std::optional<double> latency, std::optional<PingError> error)>;

// One ping: an echo request to a host, renewed every interval until a reply
// or the time-out, reported once.
class PingService final : public SimplePingAdapterDelegate
{
public:
    // Starts a ping and returns at once; `timeout` in seconds. The completion
    // runs exactly once, later, from the event loop of the main thread (the
    // only thread to call this from), unless the ping is cancelled first.
    // The handle expires once the ping has ended.
    static std::weak_ptr<PingService> ping(const QString &host, double timeout, PingCompletion completion,
                                           const SimplePingAdapter::Options &options = {});
    // Ends a ping still in flight without running its completion; nothing for
    // one that has ended.
    static void cancel(const std::weak_ptr<PingService> &ping);

    void didSendPing() override;
    void didReceivePingResponse(std::chrono::nanoseconds roundTripTime) override;
    void didFailPing(const PingError &error) override;

private:
    PingService() = default;

    // `latency` in seconds.
    void finalizePing(std::optional<double> latency, std::optional<PingError> error);
    void release();

    // The adapter holds this service and this service the adapter: the pair
    // keeps itself alive until finalizePing() (or cancel()) lets go of both.
    std::shared_ptr<SimplePingAdapter> _pingAdapter;
    PingCompletion _completionBlock;
};

} // namespace host
