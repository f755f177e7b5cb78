#pragma once

#include "platform/bloc/Cubit.h"
#include "platform/bloc/StatePtr.h"
#include "platform/bloc/Subscription.h"
#include "platform/bloc/ValueStream.h"

#include <QObject>

#include <type_traits>
#include <utility>

// How a widget follows a cubit or a value stream. `context` is usually the widget itself: the callback
// is dropped when it is destroyed, or when the cubit closes.
//
//     bloc::builder(themeCubit, this, [this](const ThemeState &theme) { _theme = theme.theme; update(); });
//     bloc::listener(menuCubit, this, [this](const MenuState &menu) { menu->isOpen ? openMenu() : closeMenu(); });
//
// A widget that switches between sources keeps a Subscription instead and replaces it.
namespace platform::bloc {

// Rebuild on every state: calls `build` with the cubit's current state now, then with every state it
// emits while `context` lives (the current state of a closed cubit, and nothing more).
template <typename State, typename Build>
requires std::is_invocable_v<Build &, const State &>
void builder(Cubit<State> &cubit, QObject *context, Build build)
{
    cubit.follow(context, std::move(build));
}

// The same for a value stream: its latest value now, then every later one.
template <typename T, typename Build>
requires std::is_invocable_v<Build &, const T &>
void builder(ValueStream<T> &stream, QObject *context, Build build)
{
    stream.listen(context, std::move(build));
}

// React once per change: calls `react` with each state the cubit emits from now on, never with the
// state it holds already, while `context` lives.
template <typename State, typename React>
requires std::is_invocable_v<React &, const State &>
void listener(Cubit<State> &cubit, QObject *context, React react)
{
    cubit.listen(context, std::move(react));
}

} // namespace platform::bloc
