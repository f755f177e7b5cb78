#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace app {

// No alert to show: the initial state, and the state after an alert closes.
// The home screen shows a GeneralAlertState dark grey and an ErrorAlertState red,
// and calls onClose when that alert's snack bar closes.
struct AlertState
{
    enum class Kind { None, General, Error };

    AlertState() = default;
    virtual ~AlertState() = default;

    // What to match on: a switch over it without a default names a missed kind.
    virtual Kind kind() const { return Kind::None; }

    // Text in the language of whoever raised the alert; none for the plain state.
    std::optional<QString> message;
    // Never empty: the plain state's does nothing.
    std::function<void()> onClose = [] {};

protected:
    AlertState(QString text, std::function<void()> close)
        : message(std::move(text))
        , onClose(std::move(close))
    {
    }
};

// An information alert.
struct GeneralAlertState : AlertState
{
    GeneralAlertState(QString text, std::function<void()> close)
        : AlertState(std::move(text), std::move(close))
    {
    }
    Kind kind() const override { return Kind::General; }
};

// An error alert.
struct ErrorAlertState : AlertState
{
    ErrorAlertState(QString text, std::function<void()> close)
        : AlertState(std::move(text), std::move(close))
    {
    }
    Kind kind() const override { return Kind::Error; }
};

} // namespace app
