#include "watch/ActionProgress.h"

#include <QPointer>
#include <QTimer>

namespace watch {

using platform::watchkit::WatchHaptics;

ActionProgress::ActionProgress(Send send, std::shared_ptr<WatchHaptics> haptics, QObject *parent)
    : QObject(parent)
    , _send(std::move(send))
    , _haptics(std::move(haptics))
{
}

ActionState ActionProgress::state(DeviceAction action) const
{
    const auto found = _states.find(action);
    return found == _states.end() ? ActionState::idle : found->second;
}

void ActionProgress::set(DeviceAction action, ActionState state)
{
    _states[action] = state;
    Q_EMIT changed();
}

void ActionProgress::perform(DeviceAction action)
{
    if (state(action) == ActionState::sending)
        return;
    set(action, ActionState::sending);
    _send(action, [self = QPointer<ActionProgress>(this), haptics = _haptics, action](bool success) {
        if (self) {
            self->_showUnreachable = !success;
            self->set(action, success ? ActionState::sent : ActionState::failed);
            // The return to idle belongs to this send, even when a later tap has started another.
            QTimer::singleShot(self->resultTime, Qt::PreciseTimer, self,
                               [self, action] { self->set(action, ActionState::idle); });
        }
        // The haptic plays even when the screen has gone meanwhile.
        if (haptics)
            haptics->play(success ? WatchHaptics::Type::success : WatchHaptics::Type::failure);
    });
}

} // namespace watch
