#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

// Runs the Qt event loop until `condition` holds or `bound` has passed.
// Returns whether the condition held.
bool runUntil(const std::function<bool()> &condition,
              std::chrono::milliseconds bound = std::chrono::seconds(10));

// Runs the Qt event loop for `duration`, whatever happens meanwhile.
void runFor(std::chrono::milliseconds duration);

} // namespace testsupport
