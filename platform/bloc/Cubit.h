#pragma once

#include "platform/bloc/CubitBase.h"
#include "platform/bloc/Hub.h"
#include "platform/bloc/StatePtr.h"
#include "platform/bloc/Subscription.h"

#include <functional>
#include <memory>
#include <utility>

namespace platform::bloc {

// Holds one immutable state and publishes every new one.
//
// State is any copyable value: a plain struct (Cubit<ThemeState>) or, for states that come in kinds,
// a StatePtr to the base of a small hierarchy (Cubit<StatePtr<AlertState>>).
//
// Every emit publishes, even a state equal to the current one: state() changes at once, then
// stateChanged() fires and each listener is called with the new state, synchronously, in the order
// they subscribed. A listener that emits again from inside a delivery does not interrupt it: state()
// moves on at once, and the newer state is delivered to everyone once the current one has been.
// Everything happens on the thread that owns the cubit (the UI thread).
template <typename State> class Cubit : public CubitBase
{
public:
    using Listener = std::function<void(const State &)>;

    explicit Cubit(State initialState, QObject *parent = nullptr)
        : CubitBase(parent)
        , _state(std::move(initialState))
        , _hub(std::make_shared<detail::Hub<State>>())
    {
        _hub->setBeforeListeners([this] { Q_EMIT stateChanged(); });
    }

    ~Cubit() override { _hub->close(); }

    const State &state() const { return _state; }

    // Calls `listener` with every state emitted from now on (not with the current one).
    // After close() nothing is registered and the returned subscription is inactive.
    [[nodiscard]] Subscription listen(Listener listener) { return _hub->subscribe(std::move(listener)); }

    // As above, for as long as `context` lives.
    void listen(QObject *context, Listener listener) { _hub->subscribe(context, std::move(listener)); }

    // As listen(context, ...), but calls `listener` with the current state first (see builder() in Bloc.h).
    // A closed cubit gets that first call only.
    void follow(QObject *context, Listener listener)
    {
        if (isClosed()) {
            const State current = _state;
            listener(current);
            return;
        }
        _hub->subscribe(context, std::move(listener), &_state);
    }

protected:
    // Publishes `state`. Ignored once the cubit is closed: the state stays what it was.
    void emit(State state)
    {
        if (isClosed())
            return;
        _state = state;
        _hub->publish(std::move(state)); // may destroy this cubit: touch nothing afterwards
    }

    void dropListeners() override { _hub->close(); }

private:
    State _state;
    std::shared_ptr<detail::Hub<State>> _hub;
};

} // namespace platform::bloc
