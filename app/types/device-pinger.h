#pragma once

#include <QCoro/QCoroTask>
#include <QHostAddress>

#include <optional>

namespace app {

// How a device pings its ping address for its awake status. Process-wide it is
// NetworkService (see AppServices); tests give devices fakes.
class DevicePinger
{
public:
    virtual ~DevicePinger() = default;

    // Completes with the round-trip time in milliseconds, or with none when the
    // answer carries no number; throws a std::runtime_error (NetworkService:
    // ChannelError) when the ping fails.
    virtual QCoro::Task<std::optional<double>> ping(QHostAddress address, int timeoutInMs) = 0;
};

} // namespace app
