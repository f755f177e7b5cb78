#pragma once

#include "types/device-pinger.h"
#include "types/device.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QList>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace testsupport {

// A DevicePinger whose pings wait until the test answers them. Answers reach
// the waiting code from the event loop, as the host's would.
class FakeDevicePinger final : public app::DevicePinger
{
public:
    struct Call
    {
        QHostAddress address;
        int timeoutInMs = 0;
    };

    ~FakeDevicePinger() override { failAllNow(); }

    // Fails every waiting ping at once, not from the event loop. A waiting ping's
    // caller may hold this fake, so tests call this before they end.
    void failAllNow()
    {
        for (const auto &pending : _pending) {
            if (pending->outcome)
                continue;
            pending->outcome = Outcome{std::nullopt, true};
            if (pending->waiter)
                pending->waiter.resume();
        }
    }

    QCoro::Task<std::optional<double>> ping(QHostAddress address, int timeoutInMs) override
    {
        _calls.append({address, timeoutInMs});
        _pending.append(std::make_shared<Pending>());
        // A plain pointer: the list keeps the entry, and the awaiter stays trivial.
        const Outcome outcome = co_await Wait{_pending.constLast().get()};
        if (outcome.failed)
            throw std::runtime_error("ping failed");
        co_return outcome.roundTrip;
    }

    const QList<Call> &calls() const { return _calls; }
    int waiting() const
    {
        int count = 0;
        for (const auto &pending : _pending)
            count += pending->outcome ? 0 : 1;
        return count;
    }

    // Answers the oldest waiting ping.
    void answer(std::optional<double> roundTrip) { settle(oldest(), Outcome{roundTrip, false}); }
    void fail() { settle(oldest(), Outcome{std::nullopt, true}); }

private:
    struct Outcome
    {
        std::optional<double> roundTrip;
        bool failed = false;
    };
    struct Pending
    {
        std::coroutine_handle<> waiter;
        std::optional<Outcome> outcome;
    };
    struct Wait
    {
        Pending *pending;
        bool await_ready() const noexcept { return pending->outcome.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { pending->waiter = handle; }
        Outcome await_resume() const { return *pending->outcome; }
    };

    std::shared_ptr<Pending> oldest() const
    {
        for (const auto &pending : _pending) {
            if (!pending->outcome)
                return pending;
        }
        throw std::logic_error("no ping is waiting");
    }

    static void settle(const std::shared_ptr<Pending> &pending, Outcome outcome)
    {
        if (pending->outcome)
            return;
        pending->outcome = outcome;
        if (pending->waiter)
            QTimer::singleShot(0, QCoreApplication::instance(), [pending] { pending->waiter.resume(); });
    }

    QList<Call> _calls;
    QList<std::shared_ptr<Pending>> _pending;
};

} // namespace testsupport
