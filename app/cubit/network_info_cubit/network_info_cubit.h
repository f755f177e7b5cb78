#pragma once

#include "cubit/network_info_cubit/network_info_state.h"
#include "platform/bloc/Cubit.h"
#include "platform/engine/BinaryMessenger.h"
#include "platform/engine/EventSubscription.h"
#include "platform/plugins/wifi_info/WifiInfo.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <memory>
#include <optional>

namespace app {

// Keeps the Wi-Fi addresses and whether a VPN is in use: reads the addresses once at start, then again
// for every network-path change the host reports on "pelzu/networkInfo".
class NetworkInfoCubit final : public platform::bloc::Cubit<NetworkInfoState>
{
public:
    // `messenger` is App's end of the engine's messenger; `wifiInfo` the Wi-Fi information plugin.
    NetworkInfoCubit(platform::engine::BinaryMessenger *messenger,
                     std::shared_ptr<platform::plugins::WifiInfo> wifiInfo, QObject *parent = nullptr);
    ~NetworkInfoCubit() override;

    // Stops listening to the host, then closes.
    void close() override;

private:
    QCoro::Task<void> _init();
    // Publishes the addresses read now, with the given VPN flag or the current one. A failed read
    // publishes nothing.
    QCoro::Task<void> _fetch(std::optional<bool> isVpnActive = std::nullopt);

    std::shared_ptr<platform::plugins::WifiInfo> _wifiInfo;
    QPointer<platform::engine::BinaryMessenger> _messenger;
    platform::engine::EventSubscription _subscription;
};

} // namespace app
