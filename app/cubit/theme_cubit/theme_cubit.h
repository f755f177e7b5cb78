#pragma once

#include "cubit/theme_cubit/theme_state.h"
#include "platform/bloc/Cubit.h"

namespace app {

// Hands out the theme that matches the platform's appearance.
class ThemeCubit final : public platform::bloc::Cubit<ThemeState>
{
public:
    explicit ThemeCubit(platform::plugins::Brightness brightness, QObject *parent = nullptr);

    // Starts with the appearance's current brightness and follows its changes
    // for as long as both live.
    explicit ThemeCubit(platform::plugins::Appearance &appearance, QObject *parent = nullptr);

    // Emits the state for `brightness`.
    void loadTheme(platform::plugins::Brightness brightness);

private:
    static const AppTheme &_getTheme(platform::plugins::Brightness brightness);
    static ThemeState stateFor(platform::plugins::Brightness brightness);
};

} // namespace app
