#pragma once

#include "cubit/scan_network_devices_cubit/scan_network_devices_state.h"
#include "platform/bloc/Cubit.h"
#include "platform/bloc/StatePtr.h"
#include "services/network-scan.stream.h"
#include "types/device.h"
#include "types/network-interface-meta-data.h"

#include <memory>

namespace platform::plugins {
class Analytics;
class WifiInfo;
} // namespace platform::plugins

namespace app {

class NetworkService;

// Finds the computers that run the companion agent on the Wi-Fi subnet. The
// scan page makes one for each visit, starts (and restarts) the scan and
// cancels it when it closes.
class ScanNetworkDevicesCubit final : public platform::bloc::Cubit<platform::bloc::StatePtr<ScanNetworkDevicesState>>
{
public:
    // The port of the magic packet for devices found by a scan.
    static constexpr int wakePort = 9;

    // What a scan reaches: `network` scans the subnet `wifi` tells, and
    // `analytics` hears of it.
    struct Services
    {
        std::shared_ptr<NetworkService> network;
        std::shared_ptr<platform::plugins::WifiInfo> wifi;
        std::shared_ptr<platform::plugins::Analytics> analytics;
    };

    // Every one of `services` is needed. `limits` are the agent discovery
    // protocol's unless given.
    explicit ScanNetworkDevicesCubit(Services services,
                                     platform::bloc::StatePtr<ScanNetworkDevicesState> initialState =
                                         platform::bloc::makeState<ScanNetworkDevicesOnboarding>(),
                                     const NetworkScanLimits &limits = {}, QObject *parent = nullptr);
    ~ScanNetworkDevicesCubit() override;

    // Starts a scan with an empty list, unless one is in progress: reads the
    // Wi-Fi information, asks every host of the subnet, publishes each device
    // found, and ends in ScanNetworkDevicesCompleted (with no devices when
    // there is no private subnet to scan).
    void scanForDevices();

    // Stops the running scan, if any, and publishes nothing. A scan still
    // reading the Wi-Fi information never starts asking hosts.
    void cancelScanDevices();

    // Cancels the scan too: nothing is published after.
    void close() override;

    // A new, unstored device for an agent's answer: "<name> (<address>)",
    // woken through the subnet's directed broadcast address on port 9, pinged
    // at the address.
    static DevicePtr deviceFromAnswer(const NetworkInterfaceMetaData &answer);

private:
    void found(const NetworkInterfaceMetaData &answer);
    void ended();

    Services _services;
    NetworkScanLimits _limits;
    std::unique_ptr<NetworkScanStream> _scan;
};

} // namespace app
