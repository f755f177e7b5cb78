#pragma once

namespace app {

// How much of the window the on-screen keyboard covers, in logical pixels.
struct KeyboardState
{
    enum class Kind { Open, Closed };

    virtual ~KeyboardState() = default;

    // What to match on: a switch over it without a default names a missed kind.
    virtual Kind kind() const = 0;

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
    Kind kind() const override { return Kind::Open; }
    explicit KeyboardOpen(double height)
        : KeyboardState(height)
    {
    }
};

// No keyboard; keyboardHeight is 0.
struct KeyboardClosed final : KeyboardState
{
    Kind kind() const override { return Kind::Closed; }
    KeyboardClosed()
        : KeyboardState(0)
    {
    }
};

} // namespace app
