/*
 * Delivers a host stream's events to App's callbacks through state that every copy of the sink
 * shares; once invalidate clears the callbacks and the active flag, every send is dropped.
 */
#include "platform/engine/EventSink.h"

namespace platform::engine {

EventSink::EventSink(EventCallbacks target)
    : _state(std::make_shared<State>(State{std::move(target), true}))
{
}

void EventSink::success(const EncodableValue &event) const
{
    if (!_state->active || !_state->target.onEvent)
        return;
    // Called through a copy so that a callback which invalidates the sink does not destroy the
    // function while it runs.
    const auto onEvent = _state->target.onEvent;
    onEvent(event);
}

void EventSink::error(const QString &code, const QString &message, const EncodableValue &details) const
{
    if (!_state->active || !_state->target.onError)
        return;
    const auto onError = _state->target.onError;
    onError(MethodError{code, message, details});
}

void EventSink::endOfStream() const
{
    if (!_state->active)
        return;
    const auto onDone = _state->target.onDone;
    // Made inert before onDone runs, so anything sent from within onDone is dropped.
    invalidate();
    if (onDone)
        onDone();
}

bool EventSink::isActive() const
{
    return _state->active;
}

void EventSink::invalidate() const
{
    _state->active = false;
    _state->target = {};
}

} // namespace platform::engine
