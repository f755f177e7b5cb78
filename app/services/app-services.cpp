#include "services/app-services.h"

#include "services/network.service.h"
#include "services/wake-on-lan.service.h"
#include "services/watch.service.h"
#include "types/device.h"

namespace app {

void AppServices::attach(platform::engine::BinaryMessenger *messenger)
{
    NetworkService::instance().setMessenger(messenger);
    WakeOnLanService::instance().setMessenger(messenger);
    WatchService::instance().setMessenger(messenger);
    Device::setDefaultNetwork(DeviceNetwork{NetworkService::devicePinger(), Device::defaultNetwork().resolver});
}

} // namespace app
