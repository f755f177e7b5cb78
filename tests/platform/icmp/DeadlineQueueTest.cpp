/*
 * Tests DeadlineQueue, which holds callbacks under deadlines and returns a handle for each.
 * takeDue returns one callback at a time whose deadline is at or before the given time, earliest
 * first. cancel and isScheduled work by handle. A random run checks the queue against a std::map
 * model, and a short test checks the boundary at the deadline itself.
 */
#include "platform/icmp/DeadlineQueue.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

using platform::icmp::DeadlineQueue;
using namespace std::chrono_literals;

namespace {

// The epoch of the queue's clock; every deadline is an offset in milliseconds from it.
const DeadlineQueue::Clock::time_point origin{};

} // namespace

// Against a plain ordered model: thousands of random schedules, cancels and
// takes, with ties, cancels of the earliest and of stale handles.
TEST(DeadlineQueue, TakesDueCallbacksInDeadlineOrderAndNeverCancelledOnes)
{
    std::mt19937 random(20388);
    // The model below is ordered by time, then by id. Ids only grow, so callbacks with equal
    // deadlines must come out in the order they were scheduled.
    DeadlineQueue queue;
    // (time, order) -> id, as the queue must hand them out.
    std::map<std::pair<qint64, int>, int> model;
    std::map<int, DeadlineQueue::Handle> handles;
    std::map<int, std::pair<qint64, int>> keys;
    std::vector<DeadlineQueue::Handle> stale;
    std::vector<int> taken;
    int nextId = 0;
    qint64 now = 0;

    for (int step = 0; step < 20000; ++step) {
        // Actions 0 to 4 schedule, 5 and 6 cancel, 7 and 8 advance time and take, and 9 checks a
        // stale handle. A cancel with nothing scheduled falls through to the take branch.
        const int action = int(random() % 10);
        if (action < 5) {
            // Few distinct times, so many ties.
            const qint64 at = now + qint64(random() % 50);
            const int id = nextId++;
            handles[id] = queue.schedule(origin + std::chrono::milliseconds(at), [id, &taken] { taken.push_back(id); });
            keys[id] = {at, id};
            model[{at, id}] = id;
        } else if (action < 7 && !handles.empty()) {
            // Cancel one, the earliest as often as any other.
            auto it = handles.begin();
            // Action 5 picks the model's first entry, which is the next callback due.
            if (action == 5)
                it = handles.find(model.begin()->second);
            else
                std::advance(it, random() % handles.size());
            EXPECT_TRUE(queue.isScheduled(it->second));
            EXPECT_TRUE(queue.cancel(it->second));
            EXPECT_FALSE(queue.isScheduled(it->second));
            stale.push_back(it->second);
            model.erase(keys[it->first]);
            handles.erase(it);
        } else if (action < 9) {
            now += qint64(random() % 20);
            std::vector<int> expected;
            // Moves everything at or before now out of the model. For example, with now at 30,
            // entries at 12 and 30 are expected, but one at 31 is not.
            for (auto it = model.begin(); it != model.end() && it->first.first <= now;) {
                expected.push_back(it->second);
                stale.push_back(handles[it->second]);
                handles.erase(it->second);
                it = model.erase(it);
            }
            taken.clear();
            // takeDue returns an empty callback once nothing more is due, which ends the loop.
            while (DeadlineQueue::Callback callback = queue.takeDue(origin + std::chrono::milliseconds(now)))
                callback();
            ASSERT_EQ(taken, expected) << "step " << step;
        } else if (!stale.empty()) {
            // A handle that ran or was cancelled names nothing, even once its slot is reused.
            const DeadlineQueue::Handle old = stale[random() % stale.size()];
            EXPECT_FALSE(queue.isScheduled(old));
            EXPECT_FALSE(queue.cancel(old));
        }
        // Size and earliest deadline are checked after every step, not only after takes.
        ASSERT_EQ(queue.size(), model.size());
        if (!model.empty()) {
            ASSERT_EQ(queue.earliest(), origin + std::chrono::milliseconds(model.begin()->first.first));
        }
    }
    // About half of the 20000 steps schedule, so this confirms that the run exercised the queue.
    EXPECT_GT(nextId, 5000);
}

TEST(DeadlineQueue, NothingIsTakenBeforeItsTime)
{
    DeadlineQueue queue;
    int runs = 0;
    const DeadlineQueue::Handle handle = queue.schedule(origin + 10ms, [&] { ++runs; });
    // One millisecond early gives an empty callback and leaves the entry scheduled.
    EXPECT_FALSE(queue.takeDue(origin + 9ms));
    EXPECT_TRUE(queue.isScheduled(handle));
    DeadlineQueue::Callback callback = queue.takeDue(origin + 10ms);
    ASSERT_TRUE(callback);
    EXPECT_FALSE(queue.isScheduled(handle)) << "taken: no longer waiting, even before it runs";
    callback();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(queue.empty());
    // A default-constructed handle names nothing, so cancelling it returns false.
    EXPECT_FALSE(queue.cancel(DeadlineQueue::Handle{}));
}
