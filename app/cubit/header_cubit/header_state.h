#pragma once

namespace app {

// The height of the home screen's curved header, in logical pixels.
struct HeaderState
{
    double height = 0;

    friend bool operator==(const HeaderState &, const HeaderState &) = default;
};

} // namespace app
