#pragma once

namespace app {

// The slide-out menu: whether it is open, and the outcome of the last export or
// import. Every outcome keeps isOpen except a stored import, which closes the menu.
struct MenuState
{
    enum class Kind { Idle, ExportSuccessful, ExportError, ImportSuccessful, ImportError };

    explicit MenuState(bool open)
        : isOpen(open)
    {
    }
    virtual ~MenuState() = default;

    // What to match on: a switch over it without a default names a missed kind.
    virtual Kind kind() const = 0;

    bool isOpen = false;
};

// Nothing happening: the initial state, after setIsOpen, and after an outcome's alert closes.
struct MenuIdleState : MenuState
{
    Kind kind() const override { return Kind::Idle; }
    using MenuState::MenuState;
};

struct ExportDevicesSuccessful : MenuState
{
    Kind kind() const override { return Kind::ExportSuccessful; }
    using MenuState::MenuState;
};

struct ExportDevicesError : MenuState
{
    Kind kind() const override { return Kind::ExportError; }
    using MenuState::MenuState;
};

struct ImportDevicesSuccessful : MenuState
{
    Kind kind() const override { return Kind::ImportSuccessful; }
    ImportDevicesSuccessful()
        : MenuState(false)
    {
    }
};

struct ImportDevicesError : MenuState
{
    Kind kind() const override { return Kind::ImportError; }
    using MenuState::MenuState;
};

} // namespace app
