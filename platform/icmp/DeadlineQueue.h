#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <vector>

namespace platform::icmp {

// Callbacks due at points of a monotonic clock, kept in an indexed binary heap:
// adding, cancelling and taking the earliest are O(log n), so tens of thousands
// of pings can each hold a time-out and a resend interval. Nothing here runs by
// itself: the owner asks for the earliest time and takes what is due (see
// PingEngine, which drives one precise timer with it).
class DeadlineQueue
{
public:
    using Clock = std::chrono::steady_clock;
    using Callback = std::function<void()>;

    // Names one scheduled callback; stale once it has run or been cancelled.
    struct Handle
    {
        quint32 slot = 0;
        quint32 generation = 0; // 0: names nothing
        explicit operator bool() const { return generation != 0; }
    };

    Handle schedule(Clock::time_point at, Callback callback);
    // Whether it was still waiting; a stale or empty handle is ignored.
    bool cancel(Handle handle);
    bool isScheduled(Handle handle) const;

    bool empty() const { return _heap.empty(); }
    std::size_t size() const { return _heap.size(); }
    // Only when not empty.
    Clock::time_point earliest() const;

    // Removes the earliest callback when it is due at or before `now` and hands
    // it out, else returns an empty function. Callbacks due at the same time
    // come out in the order they were scheduled.
    Callback takeDue(Clock::time_point now);

private:
    struct Entry
    {
        Clock::time_point at;
        quint64 order = 0;
        Callback callback;
        quint32 generation = 1;
        quint32 heapIndex = 0;
        bool waiting = false;
    };

    bool before(quint32 a, quint32 b) const;
    void place(std::size_t heapIndex, quint32 slot);
    void siftUp(std::size_t heapIndex);
    void siftDown(std::size_t heapIndex);
    void removeAt(std::size_t heapIndex);

    std::vector<Entry> _entries;
    std::vector<quint32> _free;
    std::vector<quint32> _heap; // entry slots, earliest first
    quint64 _nextOrder = 0;
};

} // namespace platform::icmp
