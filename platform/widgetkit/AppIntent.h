#pragma once

#include <QString>

#include <optional>

namespace platform::widgetkit {

// What perform() gives back when an intent has nothing to show or return.
struct IntentResult
{
    static IntentResult result() { return {}; }
};

// An action the system runs for a button or a control. perform() may block
// (name lookups, sends): the host runs it off the UI thread, each run on its own.
class AppIntent
{
public:
    virtual ~AppIntent() = default;

    virtual QString title() const = 0;
    virtual IntentResult perform() const = 0;
};

// How the system's editor offers a parameter's value.
enum class ParameterControlStyle { automatic, field, stepper, slider };

// One value of an intent, with what the editor shows for it.
template <typename Value> struct IntentParameter
{
    QString title; // a localisation key
    std::optional<Value> value;
    ParameterControlStyle controlStyle = ParameterControlStyle::automatic;
};

} // namespace platform::widgetkit
