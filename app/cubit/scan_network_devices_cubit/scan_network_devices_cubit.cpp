/*
 * Runs at most one network scan at a time and owns it through _scan. scanForDevices publishes an
 * empty InProgress state, creates a NetworkScanStream and routes its answered, finished and failed
 * signals to found and ended. Each answer becomes a Device appended to the published list;
 * finishing and failing both end in Completed with the devices found so far. cancelScanDevices is
 * the one path that disconnects, cancels and releases the stream, used by a restart, by ended and
 * by close.
 */
#include "cubit/scan_network_devices_cubit/scan_network_devices_cubit.h"

#include "helpers/device.helper.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/wifi_info/WifiInfo.h"
#include "services/network.service.h"

#include <QJsonObject>

#include <stdexcept>
#include <utility>

namespace app {

using platform::bloc::makeState;

ScanNetworkDevicesCubit::ScanNetworkDevicesCubit(Services services,
                                                 platform::bloc::StatePtr<ScanNetworkDevicesState> initialState,
                                                 const NetworkScanLimits &limits, QObject *parent)
    : Cubit(std::move(initialState), parent)
    , _services(std::move(services))
    , _limits(limits)
{
    // Checked after the members are moved in, so a null service throws here instead of at the
    // first scan.
    if (!_services.network || !_services.wifi || !_services.analytics)
        throw std::invalid_argument(
            "ScanNetworkDevicesCubit needs the network service, Wi-Fi information and analytics");
}

ScanNetworkDevicesCubit::~ScanNetworkDevicesCubit() = default;

void ScanNetworkDevicesCubit::scanForDevices()
{
    // A closed cubit must not emit, and a call during a scan is ignored rather than restarting it.
    if (isClosed() || state()->kind() == ScanNetworkDevicesState::Kind::InProgress)
        return;
    // Clears a stream left by an earlier scan; ended has normally done so already.
    cancelScanDevices();
    _services.analytics->logEvent(QStringLiteral("scanning_devices"));
    // Published before the stream exists, so a restart from Completed starts from an empty list.
    emit(makeState<ScanNetworkDevicesInProgress>());
    // The stream reads the Wi-Fi information itself and reports from the event
    // loop only, so nothing arrives before the handlers are in place.
    _scan = _services.network->scanWifiSubnet(_services.wifi, _limits);
    connect(_scan.get(), &NetworkScanStream::answered, this, &ScanNetworkDevicesCubit::found);
    connect(_scan.get(), &NetworkScanStream::finished, this, &ScanNetworkDevicesCubit::ended);
    // A failure brings no devices of its own, so it ends like a finish, keeping what was found.
    connect(_scan.get(), &NetworkScanStream::failed, this, [this] { ended(); });
}

void ScanNetworkDevicesCubit::cancelScanDevices()
{
    if (!_scan)
        return;
    // Released first so _scan is already empty if cancel emits, and disconnected so no such signal
    // reaches found or ended.
    NetworkScanStream *scan = _scan.release();
    disconnect(scan, nullptr, this, nullptr);
    scan->cancel();
    // This may run inside one of the stream's own signals.
    scan->deleteLater();
}

void ScanNetworkDevicesCubit::close()
{
    cancelScanDevices();
    // Cancelled before the base close, so the stream can no longer call found or ended on a closed
    // cubit.
    Cubit::close();
}

DevicePtr ScanNetworkDevicesCubit::deviceFromAnswer(const NetworkInterfaceMetaData &answer)
{
    const QString address = answer.ipAddress.toString();
    return std::make_shared<Device>(answer.deviceName + QStringLiteral(" (") + address + QStringLiteral(")"),
                                    DeviceHelper::broadcastAddress(answer.ipAddress, answer.subnetMask),
                                    answer.macAddress, wakePort, answer.ipAddress);
}

void ScanNetworkDevicesCubit::found(const NetworkInterfaceMetaData &answer)
{
    // Answers that arrive after the scan has left InProgress are dropped.
    if (state()->kind() != ScanNetworkDevicesState::Kind::InProgress)
        return;
    QList<DevicePtr> devices = state()->devices;
    // current_count is the size after this device is added, so the first answer logs 1.
    _services.analytics->logEvent(QStringLiteral("scanning_devices_found_device"),
                                  QJsonObject{{QStringLiteral("current_count"), int(devices.size() + 1)}});
    devices.append(deviceFromAnswer(answer));
    emit(makeState<ScanNetworkDevicesInProgress>(std::move(devices)));
}

void ScanNetworkDevicesCubit::ended()
{
    cancelScanDevices();
    // The devices are read before the state is replaced, so Completed keeps the InProgress list.
    emit(makeState<ScanNetworkDevicesCompleted>(state()->devices));
}

} // namespace app
