#pragma once

#include "constants/app-theme.h"
#include "platform/plugins/appearance/Appearance.h"

namespace app {

// The theme in force and the platform brightness it was chosen for.
struct ThemeState
{
    AppTheme theme;
    platform::plugins::Brightness brightness = platform::plugins::Brightness::Light;

    bool isDark() const { return brightness == platform::plugins::Brightness::Dark; }

    friend bool operator==(const ThemeState &, const ThemeState &) = default;
};

} // namespace app
