#pragma once

#include "watch/DeviceAction.h"

#include "platform/watchkit/WatchHaptics.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace watch {

// The progress of the five actions of one detail screen. A tap sends the action unless it
// is already being sent; the answer shows as sent or failed with its haptic, and 2 seconds
// after that answer the action returns to idle, even if a later tap has started a new send
// meanwhile. Sends outlive the screen: the haptic still plays, but nothing touches a
// screen (or this object) that has gone.
class ActionProgress : public QObject
{
    Q_OBJECT
public:
    // Sends one action and reports whether the phone confirmed it, exactly once.
    using Send = std::function<void(DeviceAction, std::function<void(bool success)>)>;

    ActionProgress(Send send, std::shared_ptr<platform::watchkit::WatchHaptics> haptics, QObject *parent = nullptr);

    ActionState state(DeviceAction action) const;
    bool showUnreachable() const { return _showUnreachable; }

    void perform(DeviceAction action);

    // How long a sent or failed action shows its result.
    std::chrono::milliseconds resultTime{2000};

Q_SIGNALS:
    void changed();

private:
    void set(DeviceAction action, ActionState state);

    Send _send;
    std::shared_ptr<platform::watchkit::WatchHaptics> _haptics;
    std::map<DeviceAction, ActionState> _states;
    bool _showUnreachable = false;
};

} // namespace watch
