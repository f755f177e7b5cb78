#pragma once

namespace app {

// The slide-out menu: whether it is open, and the outcome of the last export or
// import. Every outcome keeps isOpen except a stored import, which closes the menu.
struct MenuState
{
    explicit MenuState(bool open)
        : isOpen(open)
    {
    }
    virtual ~MenuState() = default;

    bool isOpen = false;
};

// Nothing happening: the initial state, after setIsOpen, and after an outcome's alert closes.
struct MenuIdleState : MenuState
{
    using MenuState::MenuState;
};

struct ExportDevicesSuccessful : MenuState
{
    using MenuState::MenuState;
};

struct ExportDevicesError : MenuState
{
    using MenuState::MenuState;
};

struct ImportDevicesSuccessful : MenuState
{
    ImportDevicesSuccessful()
        : MenuState(false)
    {
    }
};

struct ImportDevicesError : MenuState
{
    using MenuState::MenuState;
};

} // namespace app
