#pragma once

#include "platform/plugins/analytics/CrashReporting.h"

namespace platform::plugins {

// Keeps the switch only: no crash data is gathered on Linux.
class LinuxCrashReporting final : public CrashReporting
{
public:
    void setCollectionEnabled(bool enabled) override { _enabled = enabled; }
    bool isCollectionEnabled() const override { return _enabled; }

private:
    bool _enabled = false;
};

} // namespace platform::plugins
