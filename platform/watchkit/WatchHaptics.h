#pragma once

#include <memory>

namespace platform::watchkit {

// The watch's haptic feedback after an action.
class WatchHaptics
{
public:
    enum class Type { success, failure };

    virtual ~WatchHaptics() = default;
    virtual void play(Type type) = 0;

    // A desktop has no haptic motor: the Linux haptics only note each call in the debug
    // log (category "pelzu.watchkit.haptics").
    static std::shared_ptr<WatchHaptics> makeLinux();
};

} // namespace platform::watchkit
