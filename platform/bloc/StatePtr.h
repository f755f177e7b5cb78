#pragma once

#include <concepts>
#include <memory>
#include <utility>

namespace platform::bloc {

// A shared, immutable state object of a small class hierarchy, for cubits whose states come in kinds:
//
//     struct AlertState { virtual ~AlertState() = default; };
//     struct ErrorAlertState : AlertState { QString message; ... };
//     class AlertCubit : public Cubit<StatePtr<AlertState>> { ... emit(makeState<ErrorAlertState>(...)); };
//
//     if (const auto *error = cubit.state().as<ErrorAlertState>()) showError(error->message);
//
// Copies share the object. `==` compares identity, not content: emitting the current state object again
// hands listeners that same object.
template <typename T> class StatePtr
{
public:
    using element_type = T;

    StatePtr() = default;
    explicit StatePtr(std::shared_ptr<const T> object)
        : _object(std::move(object))
    {
    }
    template <typename U>
    requires std::derived_from<U, T>
    StatePtr(StatePtr<U> other) // NOLINT: a derived state is a state of its base, as with pointers
        : _object(std::move(other._object))
    {
    }

    const T *get() const { return _object.get(); }
    const T &operator*() const { return *_object; }
    const T *operator->() const { return _object.get(); }
    explicit operator bool() const { return _object != nullptr; }

    // Whether the object is a U (U itself or derived from it).
    template <typename U> bool is() const { return as<U>() != nullptr; }

    // The object as a U, or null when it is not one.
    template <typename U> const U *as() const { return dynamic_cast<const U *>(_object.get()); }

    // The same object, held as a U; empty when it is not one.
    template <typename U> StatePtr<U> cast() const { return StatePtr<U>(std::dynamic_pointer_cast<const U>(_object)); }

    friend bool operator==(const StatePtr &, const StatePtr &) = default;

private:
    template <typename> friend class StatePtr;

    std::shared_ptr<const T> _object;
};

// Makes a new immutable state object of type T.
template <typename T, typename... Args> StatePtr<T> makeState(Args &&...args)
{
    return StatePtr<T>(std::make_shared<const T>(std::forward<Args>(args)...));
}

} // namespace platform::bloc
