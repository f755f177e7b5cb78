/*
 * Follows the window metrics through a Qt connection and converts the keyboard's bottom inset into
 * an open or closed keyboard state. The connection is kept so dispose or close can cut it.
 */
#include "cubit/keyboard_cubit/keyboard_cubit.h"

#include <utility>

namespace app {

using platform::bloc::makeState;

KeyboardCubit::KeyboardCubit(std::shared_ptr<WindowMetrics> metrics, QObject *parent)
    : Cubit(makeState<KeyboardClosed>(), parent)
    , _metrics(std::move(metrics))
{
    // The handle is stored so dispose() can disconnect exactly this connection.
    _observer = connect(_metrics.get(), &WindowMetrics::metricsChanged, this, &KeyboardCubit::didChangeMetrics);
    _checkKeyboard();
}

void KeyboardCubit::didChangeMetrics()
{
    _checkKeyboard();
}

void KeyboardCubit::dispose()
{
    // Once disconnected, further metrics changes no longer reach didChangeMetrics.
    disconnect(_observer);
}

void KeyboardCubit::close()
{
    // Disconnects first, so no metrics change arrives after the cubit has closed.
    dispose();
    Cubit::close();
}

void KeyboardCubit::_checkKeyboard()
{
    // Device pixels to logical pixels: an inset of 600 at ratio 2 gives KeyboardOpen(300).
    const double height = _metrics->bottomViewInset() / _metrics->devicePixelRatio();
    if (height > 0)
        emit(makeState<KeyboardOpen>(height));
    else
        emit(makeState<KeyboardClosed>());
}

} // namespace app
