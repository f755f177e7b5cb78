#pragma once

#include "cubit/keyboard_cubit/keyboard_state.h"
#include "cubit/keyboard_cubit/window_metrics.h"
#include "platform/bloc/Cubit.h"
#include "platform/bloc/StatePtr.h"

#include <memory>

namespace app {

// Tells the form pages how high the on-screen keyboard is.
class KeyboardCubit final : public platform::bloc::Cubit<platform::bloc::StatePtr<KeyboardState>>
{
public:
    // Starts closed, follows `metrics` until dispose(), and checks once at once.
    explicit KeyboardCubit(std::shared_ptr<WindowMetrics> metrics, QObject *parent = nullptr);

    // The metrics changed: checks again. Publishes on every call, even when the
    // height is unchanged, so listeners hear every metrics change.
    void didChangeMetrics();

    // Stops following the metrics.
    void dispose();

    void close() override;

private:
    void _checkKeyboard();

    std::shared_ptr<WindowMetrics> _metrics;
    QMetaObject::Connection _observer;
};

} // namespace app
