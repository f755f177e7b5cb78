#pragma once

namespace app {

// How much of the window the on-screen keyboard covers, in logical pixels.
struct KeyboardState
{
    virtual ~KeyboardState() = default;

    double keyboardHeight = 0;

protected:
    explicit KeyboardState(double height)
        : keyboardHeight(height)
    {
    }
};

// The keyboard is shown; keyboardHeight > 0.
struct KeyboardOpen final : KeyboardState
{
    explicit KeyboardOpen(double height)
        : KeyboardState(height)
    {
    }
};

// No keyboard; keyboardHeight is 0.
struct KeyboardClosed final : KeyboardState
{
    KeyboardClosed()
        : KeyboardState(0)
    {
    }
};

} // namespace app
