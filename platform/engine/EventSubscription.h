#pragma once

#include "platform/engine/BinaryMessenger.h"
#include "platform/engine/EncodableValue.h"
#include "platform/engine/EventCallbacks.h"

#include <QString>

#include <memory>

namespace platform::engine {

// App's side of one listen on an event channel (made by EventChannel::listen).
// Copies share the subscription. Nothing reaches the callbacks once it is
// cancelled, once a later listen on the same channel has replaced it, after the
// end of the stream, or after a failed listen (reported once through onError).
class EventSubscription
{
public:
    // Inert: cancels nothing, receives nothing.
    EventSubscription() = default;

    // Stops the stream and tells the host; does nothing when already cancelled or replaced.
    void cancel(const EncodableValue &arguments = {}) const;
    // Whether events may still arrive.
    bool isActive() const;

    // Used by EventChannel::listen.
    static EventSubscription listen(BinaryMessenger *messenger, const QString &channel, const EncodableValue &arguments,
                                    EventCallbacks callbacks);

    struct State;

private:
    explicit EventSubscription(std::shared_ptr<State> state);

    std::shared_ptr<State> _state;
};

} // namespace platform::engine
