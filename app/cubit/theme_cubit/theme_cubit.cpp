/*
 * Maps a platform brightness to a ThemeState holding the matching app theme. The Appearance
 * constructor also connects brightnessChanged to loadTheme, so each later change emits a new
 * state.
 */
#include "cubit/theme_cubit/theme_cubit.h"

namespace app {

using platform::plugins::Appearance;
using platform::plugins::Brightness;

ThemeCubit::ThemeCubit(Brightness brightness, QObject *parent)
    : Cubit(stateFor(brightness), parent)
{
}

ThemeCubit::ThemeCubit(Appearance &appearance, QObject *parent)
    : ThemeCubit(appearance.brightness(), parent)
{
    connect(&appearance, &Appearance::brightnessChanged, this, &ThemeCubit::loadTheme);
}

void ThemeCubit::loadTheme(Brightness brightness)
{
    emit(stateFor(brightness));
}

const AppTheme &ThemeCubit::_getTheme(Brightness brightness)
{
    switch (brightness) {
    case Brightness::Dark:
        return darkTheme();
    case Brightness::Light:
        return lightTheme();
    }
    // Reached only when brightness holds a value outside both enumerators; such a value gets the
    // light theme.
    return lightTheme();
}

ThemeState ThemeCubit::stateFor(Brightness brightness)
{
    return ThemeState{_getTheme(brightness), brightness};
}

} // namespace app
