/*
 * Keeps entries in a slot vector reused through a free list and orders their slot numbers in a
 * binary min-heap; each entry records its heap position, so cancelling removes it without a
 * search. Each slot carries a generation that changes on removal, so handles to a reused slot go
 * stale. Entries are ordered by time, then by a counter that grows with each schedule call.
 */
#include "platform/icmp/DeadlineQueue.h"

#include <utility>

namespace platform::icmp {

DeadlineQueue::Handle DeadlineQueue::schedule(Clock::time_point at, Callback callback)
{
    // Freed slots are reused before the vector grows, so _entries never shrinks and its size is
    // the peak number waiting at once.
    quint32 slot;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        slot = quint32(_entries.size());
        _entries.emplace_back();
    }
    Entry &entry = _entries[slot];
    entry.at = at;
    // order grows with every call, so two callbacks at the same time leave in scheduling order.
    entry.order = _nextOrder++;
    entry.callback = std::move(callback);
    entry.waiting = true;
    _heap.push_back(slot);
    entry.heapIndex = quint32(_heap.size() - 1);
    siftUp(_heap.size() - 1);
    return Handle{slot, entry.generation};
}

bool DeadlineQueue::isScheduled(Handle handle) const
{
    // The generation is bumped on removal, so a handle to a slot that has since been reused no
    // longer matches.
    return handle && handle.slot < _entries.size() && _entries[handle.slot].generation == handle.generation &&
           _entries[handle.slot].waiting;
}

bool DeadlineQueue::cancel(Handle handle)
{
    if (!isScheduled(handle))
        return false;
    removeAt(_entries[handle.slot].heapIndex);
    return true;
}

DeadlineQueue::Clock::time_point DeadlineQueue::earliest() const
{
    Q_ASSERT(!_heap.empty());
    return _entries[_heap.front()].at;
}

DeadlineQueue::Callback DeadlineQueue::takeDue(Clock::time_point now)
{
    // With the earliest due at t=10, now=9 returns an empty function; now=10 takes it, since equal
    // counts as due.
    if (_heap.empty() || _entries[_heap.front()].at > now)
        return {};
    // Moved out before removeAt, which clears the entry's callback.
    Callback callback = std::move(_entries[_heap.front()].callback);
    removeAt(0);
    return callback;
}

bool DeadlineQueue::before(quint32 a, quint32 b) const
{
    const Entry &x = _entries[a];
    const Entry &y = _entries[b];
    return x.at < y.at || (x.at == y.at && x.order < y.order);
}

void DeadlineQueue::place(std::size_t heapIndex, quint32 slot)
{
    _heap[heapIndex] = slot;
    _entries[slot].heapIndex = quint32(heapIndex);
}

void DeadlineQueue::siftUp(std::size_t heapIndex)
{
    const quint32 slot = _heap[heapIndex];
    while (heapIndex > 0) {
        // Index 5 and index 6 both have parent (5-1)/2 = (6-1)/2 = 2.
        const std::size_t parent = (heapIndex - 1) / 2;
        // The moving slot is held aside while parents move down into the hole; it is placed once
        // at the end.
        if (!before(slot, _heap[parent]))
            break;
        place(heapIndex, _heap[parent]);
        heapIndex = parent;
    }
    place(heapIndex, slot);
}

void DeadlineQueue::siftDown(std::size_t heapIndex)
{
    const quint32 slot = _heap[heapIndex];
    const std::size_t count = _heap.size();
    for (;;) {
        std::size_t child = 2 * heapIndex + 1;
        if (child >= count)
            break;
        // The earlier of the two children is compared, so the parent stays no later than both.
        if (child + 1 < count && before(_heap[child + 1], _heap[child]))
            ++child;
        if (!before(_heap[child], slot))
            break;
        place(heapIndex, _heap[child]);
        heapIndex = child;
    }
    place(heapIndex, slot);
}

void DeadlineQueue::removeAt(std::size_t heapIndex)
{
    const quint32 slot = _heap[heapIndex];
    Entry &entry = _entries[slot];
    entry.waiting = false;
    entry.callback = nullptr;
    // Never 0, which names nothing.
    entry.generation = entry.generation == 0xffffffffu ? 1 : entry.generation + 1;
    _free.push_back(slot);

    // The last heap element fills the hole; when the removed one was itself last, nothing is left
    // to restore.
    const quint32 last = _heap.back();
    _heap.pop_back();
    if (heapIndex == _heap.size())
        return;
    place(heapIndex, last);
    // The moved element came from another subtree, so it may be earlier than its new parent or
    // later than its children; one direction is enough.
    if (heapIndex > 0 && before(last, _heap[(heapIndex - 1) / 2]))
        siftUp(heapIndex);
    else
        siftDown(heapIndex);
}

} // namespace platform::icmp
