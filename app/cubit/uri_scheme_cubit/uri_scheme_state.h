#pragma once

namespace app {

// Idle: the initial state, and the state once the alert of an unknown device has closed.
struct UriSchemeState
{
    enum class Kind { Idle, NoDeviceFound };

    virtual ~UriSchemeState() = default;

    // What to match on: a switch over it without a default names a missed kind.
    virtual Kind kind() const { return Kind::Idle; }
};

// A link named a device that is not in the list.
struct UriSchemeNoDeviceFound : UriSchemeState
{
    Kind kind() const override { return Kind::NoDeviceFound; }
};

} // namespace app
