#pragma once

namespace app {

// Idle: the initial state, and the state once the alert of an unknown device has closed.
struct UriSchemeState
{
    virtual ~UriSchemeState() = default;
};

// A link named a device that is not in the list.
struct UriSchemeNoDeviceFound : UriSchemeState
{
};

} // namespace app
