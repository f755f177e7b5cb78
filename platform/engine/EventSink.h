#pragma once

#include "platform/engine/EncodableValue.h"
#include "platform/engine/EventCallbacks.h"

#include <QString>

#include <memory>

namespace platform::engine {

// The host side's outlet for one listen of an event channel. Copies share one
// outlet. Once the stream is cancelled, listened to again or ended, the sink is
// inert: everything sent through it is dropped.
class EventSink
{
public:
    explicit EventSink(EventCallbacks target);

    void success(const EncodableValue &event) const;
    void error(const QString &code, const QString &message = {}, const EncodableValue &details = {}) const;
    // Ends the stream; the sink is inert afterwards.
    void endOfStream() const;

    bool isActive() const;
    // Makes the sink inert (the stream was cancelled or replaced).
    void invalidate() const;

private:
    struct State
    {
        EventCallbacks target;
        bool active = true;
    };
    std::shared_ptr<State> _state;
};

} // namespace platform::engine
