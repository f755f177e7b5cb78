#pragma once

#include "platform/plugins/haptics/Haptics.h"

namespace platform::plugins {

// A desktop has no haptic motor: each call is only noted in the debug log
// (category "pelzu.plugins.haptics").
class LinuxHaptics final : public Haptics
{
public:
    void selectionClick() override;
    void heavyImpact() override;
};

} // namespace platform::plugins
