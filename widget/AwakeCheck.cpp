#include "widget/AwakeCheck.h"

#include "host/shared/PingService.h"
#include "platform/icmp/PingEngine.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <memory>
#include <mutex>

namespace widget {

namespace {

// Resolves its future with the first answer given and ignores every later one.
// Shared by the ping's completion and the fallback, so either may outlive the
// waiting coroutine without touching it.
class FirstAnswer
{
public:
    FirstAnswer() { _promise.start(); }

    QFuture<bool> future() { return _promise.future(); }

    void answer(bool awake)
    {
        const std::lock_guard lock(_mutex);
        if (_resumed)
            return;
        _resumed = true;
        _promise.addResult(awake);
        _promise.finish();
    }

private:
    std::mutex _mutex;
    bool _resumed = false;
    QPromise<bool> _promise;
};

} // namespace

QCoro::Task<WidgetDevice> pingAwakeState(host::Device device, AwakeCheckTiming timing)
{
    auto decision = std::make_shared<FirstAnswer>();
    QFuture<bool> awake = decision->future();

    // On the ping engine's one timer, like the pings' own time-outs.
    platform::icmp::PingEngine::shared().schedule(platform::icmp::PingEngine::Clock::now() + timing.fallback,
                                                  [decision] { decision->answer(false); });
    host::PingService::ping(
        device.pingAddress, timing.pingTimeout,
        [decision](std::optional<double>, std::optional<host::PingError> error) { decision->answer(!error); },
        timing.pingOptions);

    const bool isAwake = co_await awake;
    co_return WidgetDevice{std::move(device), isAwake};
}

} // namespace widget
