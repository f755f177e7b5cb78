#pragma once

#include "cubit/alert_cubit/alert_cubit.h"
#include "cubit/device_commands_cubit/device_commands_cubit.h"
#include "cubit/device_cubit/device_cubit.h"
#include "cubit/network_info_cubit/network_info_cubit.h"
#include "lang/app-localizations.h"
#include "platform/plugins/wifi_info/WifiInfo.h"
#include "services/network.service.h"
#include "services/wake-on-lan.service.h"
#include "services/watch.service.h"
#include "support/RecordingAnalytics.h"
#include "support/RecordingWidgetReload.h"
#include "support/TestCubits.h"
#include "support/TestStores.h"
#include "types/device.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QHostAddress>
#include <QLocale>
#include <QMouseEvent>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace cardstest {

// Wi-Fi information that answers every query with the same addresses, or with none.
class FixedWifiInfo final : public platform::plugins::WifiInfo
{
public:
    explicit FixedWifiInfo(std::optional<platform::plugins::WifiAddresses> addresses)
        : _addresses(std::move(addresses))
    {
    }

    QCoro::Task<platform::plugins::WifiInfoResult> query() override
    {
        if (_addresses)
            co_return *_addresses;
        co_return platform::plugins::WifiInfoError{QStringLiteral("no Wi-Fi")};
    }

private:
    std::optional<platform::plugins::WifiAddresses> _addresses;
};

inline const app::AppLocalizations &english()
{
    return app::lookupAppLocalizations(QLocale(QLocale::English));
}

// A device that never pings (its status stays what the test adds to its stream).
inline app::DevicePtr device(const QString &name, const QString &wakeAddress, qint64 id,
                             const QString &mac = QStringLiteral("AA:BB:CC:DD:EE:0F"))
{
    return std::make_shared<app::Device>(name, wakeAddress, app::MacAddress(mac), 9,
                                         QHostAddress(QStringLiteral("127.0.0.1")), id, std::nullopt,
                                         app::DeviceNetwork{nullptr, nullptr});
}

// The application's cubits with a device list the test chooses, the device
// commands in English and the network information the test chooses.
struct CardCubits
{
    // `loads` sets what start-up would have read besides the devices (the
    // onboarding flag and the consent, which decide the home screen's
    // overlays); `services` are the provider's, completed with the stores'
    // user service and `crashes`.
    explicit CardCubits(QList<app::DevicePtr> devices, int selected = 0,
                        std::optional<platform::plugins::WifiAddresses> wifi = std::nullopt,
                        app::StartupLoads loads = {}, app::AppServices services = {})
        : cubits(platform::plugins::Brightness::Light, completed(std::move(services)), std::move(loads))
    {
        app::DeviceState state{devices, devices.isEmpty() ? nullptr : devices.value(selected)};
        cubits.provider.provideValue(alerts);
        cubits.provider.provide<app::DeviceCubit>([this, state](app::CubitProvider &) {
            return std::make_unique<app::DeviceCubit>(
                state,
                app::DeviceCubit::Services{stores.devices, std::make_shared<app::WatchService>(nullptr),
                                           std::make_shared<testsupport::RecordingWidgetReload>(), cubits.haptics},
                std::chrono::hours(1));
        });
        cubits.provider.provide<app::DeviceCommandsCubit>([this](app::CubitProvider &p) {
            return std::make_unique<app::DeviceCommandsCubit>(
                english(), p.get<app::AlertCubit>(),
                app::DeviceCommandsCubit::Services{stores.devices, stores.users,
                                                   std::make_shared<app::WakeOnLanService>(nullptr),
                                                   cubits.storeReview});
        });
        cubits.provider.provide<app::NetworkInfoCubit>([wifi](app::CubitProvider &) {
            return std::make_unique<app::NetworkInfoCubit>(nullptr, std::make_shared<FixedWifiInfo>(wifi));
        });
        alerts.listen(&alerts, [this](const platform::bloc::StatePtr<app::AlertState> &alert) {
            if (alert->message)
                alertTexts.append(*alert->message);
        });
    }

    app::DeviceCubit &deviceCubit() { return cubits.provider.get<app::DeviceCubit>(); }

    app::AppServices completed(app::AppServices services) const
    {
        if (!services.users)
            services.users = stores.users;
        services.plugins.crashReporting = crashes;
        return services;
    }

    // Power commands go out as datagrams from the real network service.
    testsupport::TestStores stores{std::make_shared<app::NetworkService>(nullptr)};
    std::shared_ptr<testsupport::RecordingCrashReporting> crashes =
        std::make_shared<testsupport::RecordingCrashReporting>();
    testsupport::TestCubits cubits;
    app::AlertCubit alerts;
    QStringList alertTexts;
};

// Sends a left-button drag from `from` to `to` over `durationMs` in `steps`
// moves, then holds still for `holdMs` before releasing. Event times are set,
// so the release velocity is what the motion gives.
inline void drag(QWidget &widget, QPoint from, QPoint to, int durationMs, int steps = 6, int holdMs = 0)
{
    quint64 time = 10'000;
    const auto send = [&widget](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
                                quint64 when) {
        QMouseEvent event(type, at, widget.mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        event.setTimestamp(when);
        QApplication::sendEvent(&widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, time);
    for (int i = 1; i <= steps; ++i) {
        time += quint64(durationMs / steps);
        send(QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, Qt::LeftButton, time);
    }
    time += quint64(holdMs);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, time);
}

inline QImage shot(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace cardstest
