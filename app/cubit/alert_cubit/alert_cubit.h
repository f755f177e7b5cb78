#pragma once

#include "cubit/alert_cubit/alert_state.h"
#include "platform/bloc/Cubit.h"
#include "platform/bloc/StatePtr.h"

#include <QString>

#include <functional>

namespace app {

// The one alert the home screen shows. A new alert is published even while an
// earlier one is on screen; the screen queues them and closes each in turn.
class AlertCubit final : public platform::bloc::Cubit<platform::bloc::StatePtr<AlertState>>
{
public:
    explicit AlertCubit(QObject *parent = nullptr);

    // Publishes a GeneralAlertState whose onClose runs `onClose`, then publishes a
    // plain AlertState.
    void alert(const QString &message, std::function<void()> onClose = {});
    // The same with an ErrorAlertState.
    void error(const QString &message, std::function<void()> onClose = {});

private:
    std::function<void()> closer(std::function<void()> onClose);
};

} // namespace app
