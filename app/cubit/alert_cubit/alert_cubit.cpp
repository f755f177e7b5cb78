/*
 * Publishes an alert as a new state whose onClose runs the caller's callback and then puts the
 * cubit back to the plain AlertState. The screen calls it when that alert closes.
 */
#include "cubit/alert_cubit/alert_cubit.h"

#include <QPointer>

#include <utility>

namespace app {

using platform::bloc::makeState;

AlertCubit::AlertCubit(QObject *parent)
    : Cubit(makeState<AlertState>(), parent)
{
}

void AlertCubit::alert(const QString &message, std::function<void()> onClose)
{
    emit(makeState<GeneralAlertState>(message, closer(std::move(onClose))));
}

void AlertCubit::error(const QString &message, std::function<void()> onClose)
{
    emit(makeState<ErrorAlertState>(message, closer(std::move(onClose))));
}

std::function<void()> AlertCubit::closer(std::function<void()> onClose)
{
    // The snack bar may close after the cubit is gone.
    return [self = QPointer<AlertCubit>(this), onClose = std::move(onClose)] {
        // An empty callback (the default) is skipped. The caller's callback runs even after the
        // cubit is gone; only the reset needs the cubit.
        if (onClose)
            onClose();
        if (self)
            self->emit(makeState<AlertState>());
    };
}

} // namespace app
