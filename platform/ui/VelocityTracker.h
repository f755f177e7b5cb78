#pragma once

#include <QElapsedTimer>
#include <QPointF>

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::ui {

// Estimates the speed of a pointer from its recent positions, so a release can
// tell a fling from a slow drag. Times come from the input events (milliseconds)
// when they carry one, so a replayed gesture gives the same answer.
class VelocityTracker
{
public:
    // Only the last stretch of the motion counts: a finger that stops before
    // lifting has no fling left in it.
    static constexpr std::int64_t windowMs = 100;

    void reset()
    {
        _count = 0;
        _next = 0;
        _clock.invalidate();
        _useEventTime = true;
    }

    // `timestampMs` is the event's time; 0 means the event has none and the
    // tracker's own clock is used for the whole gesture.
    void add(QPointF position, std::uint64_t timestampMs)
    {
        if (_count == 0) {
            _useEventTime = timestampMs != 0;
            _clock.start();
        }
        const std::int64_t time = _useEventTime ? std::int64_t(timestampMs) : _clock.elapsed();
        _samples[_next] = {position, time};
        _next = (_next + 1) % _samples.size();
        if (_count < _samples.size())
            ++_count;
    }

    // Pixels per second; zero without two samples inside the window or when
    // the pointer rested at the end.
    QPointF velocity() const
    {
        if (_count < 2)
            return {};
        const Sample &newest = at(0);
        const Sample *oldest = &newest;
        for (std::size_t i = 1; i < _count; ++i) {
            const Sample &sample = at(i);
            if (newest.time - sample.time > windowMs)
                break;
            oldest = &sample;
        }
        const std::int64_t span = newest.time - oldest->time;
        if (span <= 0)
            return {};
        return (newest.position - oldest->position) * (1000.0 / qreal(span));
    }

private:
    struct Sample
    {
        QPointF position;
        std::int64_t time = 0;
    };

    // i = 0 is the newest sample.
    const Sample &at(std::size_t i) const { return _samples[(_next + _samples.size() - 1 - i) % _samples.size()]; }

    std::array<Sample, 20> _samples{};
    std::size_t _count = 0;
    std::size_t _next = 0;
    QElapsedTimer _clock;
    bool _useEventTime = true;
};

} // namespace platform::ui
