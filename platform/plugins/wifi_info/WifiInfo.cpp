#include "platform/plugins/wifi_info/WifiInfo.h"

namespace platform::plugins {

namespace {

// Used from the UI thread only.
std::shared_ptr<WifiInfo> &current()
{
    static std::shared_ptr<WifiInfo> query;
    return query;
}

} // namespace

std::shared_ptr<WifiInfo> WifiInfo::instance()
{
    return current();
}

void WifiInfo::setInstance(std::shared_ptr<WifiInfo> query)
{
    current() = std::move(query);
}

} // namespace platform::plugins
