#include "host/shared/PingService.h"

#include <utility>

namespace host {

std::weak_ptr<PingService> PingService::ping(const QString &host, double timeout, PingCompletion completion,
                                             const SimplePingAdapter::Options &options)
{
    const std::shared_ptr<PingService> service(new PingService);
    service->_pingAdapter = std::make_shared<SimplePingAdapter>(options);
    service->_pingAdapter->setDelegate(service);
    service->_completionBlock = std::move(completion);
    service->_pingAdapter->start(host, timeout);
    return service;
}

void PingService::cancel(const std::weak_ptr<PingService> &ping)
{
    if (const std::shared_ptr<PingService> service = ping.lock()) {
        service->_completionBlock = nullptr;
        if (service->_pingAdapter)
            service->_pingAdapter->stop();
        service->release();
    }
}

void PingService::didSendPing()
{
    // Nothing to note: the echo client times each request itself, from just
    // before it is sent (a time taken here, after sending, reads short).
}

void PingService::didReceivePingResponse(std::chrono::nanoseconds roundTripTime)
{
    finalizePing(std::chrono::duration<double>(roundTripTime).count(), std::nullopt);
}

void PingService::didFailPing(const PingError &error)
{
    finalizePing(std::nullopt, error);
}

void PingService::finalizePing(std::optional<double> latency, std::optional<PingError> error)
{
    // Taken out first, so that no path can call it twice.
    if (PingCompletion completion = std::exchange(_completionBlock, nullptr)) {
        std::optional<double> milliseconds;
        if (latency)
            milliseconds = *latency * 1000.0;
        completion(milliseconds, std::move(error));
    }
    release();
}

void PingService::release()
{
    // The adapter (or cancel()) holds us for the call in progress; once it
    // returns, both are released.
    if (_pingAdapter)
        _pingAdapter->setDelegate(nullptr);
    _pingAdapter.reset();
}

} // namespace host
