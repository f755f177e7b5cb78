#pragma once

#include "platform/plugins/wifi_info/WifiInfo.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <utility>

namespace testsupport {

// The Wi-Fi information, answered from the event loop after `delay`.
class FakeWifiInfo final : public platform::plugins::WifiInfo
{
public:
    explicit FakeWifiInfo(platform::plugins::WifiInfoResult result,
                          std::chrono::milliseconds delay = std::chrono::milliseconds(0))
        : _result(std::move(result))
        , _delay(delay)
    {
    }

    QCoro::Task<platform::plugins::WifiInfoResult> query() override
    {
        ++queries;
        co_await QCoro::sleepFor(_delay);
        ++answered;
        // A copy: QCoro moves from a non-const lvalue given to co_return.
        platform::plugins::WifiInfoResult result = _result;
        co_return result;
    }

    // What later queries answer.
    void setResult(platform::plugins::WifiInfoResult result) { _result = std::move(result); }

    int queries = 0;
    int answered = 0;

private:
    platform::plugins::WifiInfoResult _result;
    std::chrono::milliseconds _delay;
};

} // namespace testsupport
