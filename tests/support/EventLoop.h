#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

// Runs the Qt event loop until `condition` holds or `bound` has passed.
// Returns whether the condition held. For things that take real time
// (another process, a socket to another thread, a timer).
bool runUntil(const std::function<bool()> &condition, std::chrono::milliseconds bound = std::chrono::seconds(10));

// Runs the Qt event loop for `duration`, whatever happens meanwhile. Only
// for showing that something does NOT happen within a time; to let in-process
// deliveries happen, use drainPostedEvents().
void runFor(std::chrono::milliseconds duration);

// Delivers everything this thread has queued until nothing more arrives:
// posted events and queued connections, deferred deletes, zero-time timers,
// and what those post in turn. Use it instead of a fixed wait whenever the
// delivery is in-process (a queued signal, a reply "from the event loop", a
// deleteLater, a coroutine resumed by a queued call):
//
//     cubit.load();
//     testsupport::drainPostedEvents();
//     EXPECT_EQ(cubit.state()->devices.size(), 2);
//
// Returns false when deliveries still kept coming after `maxRounds` rounds
// (something re-posts itself for ever, e.g. a zero-time repeating timer).
// Timers with an interval and other processes are not waited for: use runUntil.
bool drainPostedEvents(int maxRounds = 100);

} // namespace testsupport
