#include "platform/plugins/wifi_info/WifiInfo.h"

#include "platform/plugins/wifi_info/LinuxWifiInfo.h"

namespace platform::plugins {

namespace {

// Used from the UI thread only.
std::shared_ptr<WifiInfo> &current()
{
    static std::shared_ptr<WifiInfo> query = std::make_shared<LinuxWifiInfo>();
    return query;
}

} // namespace

std::shared_ptr<WifiInfo> WifiInfo::instance()
{
    return current();
}

void WifiInfo::setInstance(std::shared_ptr<WifiInfo> query)
{
    current() = query ? std::move(query) : std::make_shared<LinuxWifiInfo>();
}

} // namespace platform::plugins
