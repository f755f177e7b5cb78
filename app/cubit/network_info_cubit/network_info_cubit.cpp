/*
 * Keeps the Wi-Fi addresses and the VPN flag current. The constructor starts _init detached; _init
 * reads the addresses once and then subscribes to the host's event channel. Each boolean event
 * starts a further detached _fetch that carries the new VPN flag. _fetch maps a thrown exception
 * to a WifiInfoError, drops the result if the cubit is gone or closed, and emits a full new state.
 * The subscription is cancelled on close and again on destruction.
 */
#include "cubit/network_info_cubit/network_info_cubit.h"

#include "platform/channels/HostChannels.h"
#include "platform/coro/StartDetached.h"
#include "platform/engine/EventChannel.h"

#include <QDebug>
#include <QLoggingCategory>

#include <variant>

Q_LOGGING_CATEGORY(lcNetworkInfo, "pelzu.network-info")

namespace app {

using platform::engine::EncodableValue;
using platform::plugins::WifiAddresses;
using platform::plugins::WifiInfoError;
using platform::plugins::WifiInfoResult;

NetworkInfoCubit::NetworkInfoCubit(platform::engine::BinaryMessenger *messenger,
                                   std::shared_ptr<platform::plugins::WifiInfo> wifiInfo, QObject *parent)
    : Cubit(NetworkInfoState{}, parent)
    , _wifiInfo(std::move(wifiInfo))
    , _messenger(messenger)
{
    // The cubit is passed as context, presumably so the detached task is tied to this cubit.
    platform::coro::startDetached(_init(), this, lcNetworkInfo);
}

NetworkInfoCubit::~NetworkInfoCubit()
{
    // Cancelled here as well, so a cubit destroyed without close() stops listening.
    _subscription.cancel();
}

void NetworkInfoCubit::close()
{
    _subscription.cancel();
    Cubit::close();
}

QCoro::Task<void> NetworkInfoCubit::_init()
{
    const QPointer<NetworkInfoCubit> self(this);
    co_await _fetch();
    // The messenger is a QPointer and may already be gone; then only the first read is published.
    if (!self || isClosed() || !_messenger)
        co_return;
    platform::engine::EventCallbacks callbacks;
    // The callback captures a QPointer rather than this, so events after destruction are ignored.
    callbacks.onEvent = [self](const EncodableValue &event) {
        // Anything but a boolean says nothing about the VPN.
        if (self && event.isBool())
            platform::coro::startDetached(self->_fetch(event.toBool()), self.data(), lcNetworkInfo);
    };
    const platform::engine::EventChannel channel(_messenger, QString(platform::channels::HostChannels::networkInfo));
    // Listens with an empty argument; the returned subscription is what close() and the destructor
    // cancel.
    _subscription = channel.listen(EncodableValue(), std::move(callbacks));
}

QCoro::Task<void> NetworkInfoCubit::_fetch(std::optional<bool> isVpnActive)
{
    const QPointer<NetworkInfoCubit> self(this);
    const auto wifiInfo = _wifiInfo; // the query may outlive us
    // Without the plugin nothing is read and the state keeps its defaults.
    if (!wifiInfo)
        co_return;
    WifiInfoResult result;
    try {
        result = co_await wifiInfo->query();
    } catch (const std::exception &error) {
        // One error type covers thrown and reported failures, so the check below handles both.
        result = WifiInfoError{QString::fromLocal8Bit(error.what())};
    }
    // A read that finishes after close or destruction is dropped.
    if (!self || isClosed())
        co_return;
    const auto *addresses = std::get_if<WifiAddresses>(&result);
    if (!addresses) {
        qDebug() << "network info: Wi-Fi query failed:" << std::get<WifiInfoError>(result).reason;
        co_return;
    }
    // value_or keeps the last flag for the first read: the start passes none and keeps false,
    // while an event carrying true sets true.
    emit(NetworkInfoState{
        .wifiIp = addresses->ipAddress,
        .gatewayIp = addresses->gatewayAddress,
        .subnetMask = addresses->subnetMask,
        .isVpnActive = isVpnActive.value_or(state().isVpnActive),
        .isConnected = addresses->ipAddress.has_value(),
    });
}

} // namespace app
