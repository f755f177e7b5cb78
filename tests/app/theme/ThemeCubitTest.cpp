/*
 * Tests ThemeCubit, which holds a ThemeState made of a theme and a brightness. The cubit is built
 * either from a Brightness or from an Appearance whose brightness changes it follows. loadTheme
 * replaces the state and publishes it through both stateChanged and listen(). A separate test
 * checks that LinuxAppearance reads its brightness from the application palette. It reports only
 * changes that flip between light and dark, and a cubit following it switches themes.
 */
#include "cubit/theme_cubit/theme_cubit.h"
#include "platform/plugins/appearance/LinuxAppearance.h"
#include "support/FakeAppearance.h"

#include <QApplication>
#include <QPalette>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using app::ThemeCubit;
using app::ThemeState;
using platform::plugins::Brightness;

TEST(ThemeCubit, StartsWithTheThemeOfTheGivenBrightness)
{
    ThemeCubit light(Brightness::Light);
    EXPECT_EQ(light.state().theme, app::lightTheme());
    EXPECT_EQ(light.state().brightness, Brightness::Light);

    ThemeCubit dark(Brightness::Dark);
    EXPECT_EQ(dark.state().theme, app::darkTheme());
    EXPECT_EQ(dark.state().brightness, Brightness::Dark);
}

TEST(ThemeCubit, LoadThemeEmitsTheStateForTheBrightness)
{
    ThemeCubit cubit(Brightness::Light);
    QSignalSpy changes(&cubit, &ThemeCubit::stateChanged);
    QList<ThemeState> heard;
    // The subscription is kept in scope for the whole test so the callback keeps receiving states.
    auto subscription = cubit.listen([&](const ThemeState &state) { heard.append(state); });

    cubit.loadTheme(Brightness::Dark);
    cubit.loadTheme(Brightness::Dark); // every report is published, even a repeat
    cubit.loadTheme(Brightness::Light);

    // The signal spy and the listener each see all three loads.
    EXPECT_EQ(changes.count(), 3);
    ASSERT_EQ(heard.size(), 3);
    EXPECT_EQ(heard[0], (ThemeState{app::darkTheme(), Brightness::Dark}));
    EXPECT_EQ(heard[1], (ThemeState{app::darkTheme(), Brightness::Dark}));
    EXPECT_EQ(heard[2], (ThemeState{app::lightTheme(), Brightness::Light}));
    EXPECT_EQ(cubit.state(), heard[2]);
}

TEST(ThemeCubit, FollowsTheAppearance)
{
    testsupport::FakeAppearance appearance(Brightness::Dark);
    // A cubit made from an appearance starts from that appearance's current brightness.
    ThemeCubit cubit(appearance);
    EXPECT_TRUE(cubit.state().isDark());
    QSignalSpy changes(&cubit, &ThemeCubit::stateChanged);

    appearance.setBrightness(Brightness::Light);
    // The change reaches the cubit synchronously, since the count is checked at once.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(cubit.state().theme, app::lightTheme());

    appearance.setBrightness(Brightness::Dark);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(cubit.state().theme, app::darkTheme());
}

TEST(ThemeCubit, OutlivesOrIsOutlivedByTheAppearance)
{
    auto appearance = std::make_unique<testsupport::FakeAppearance>();
    {
        // A cubit destroyed before its appearance.
        ThemeCubit gone(*appearance);
    }
    appearance->setBrightness(Brightness::Dark); // no cubit left to reach

    ThemeCubit cubit(*appearance);
    // The appearance is destroyed while the cubit lives on, and loadTheme must still work
    // afterwards.
    appearance.reset();
    cubit.loadTheme(Brightness::Light);
    EXPECT_FALSE(cubit.state().isDark());
}

// Dark window and base colours with white text.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(0x10, 0x10, 0x10));
    palette.setColor(QPalette::Text, Qt::white);
    return palette;
}

TEST(LinuxAppearance, ReadsTheBrightnessFromTheApplicationPalette)
{
    // Saved so the application palette can be restored at the end for later tests.
    const QPalette original = QApplication::palette();
    platform::plugins::LinuxAppearance appearance;
    ASSERT_EQ(appearance.brightness(), Brightness::Light); // the offscreen default
    ThemeCubit cubit(appearance);
    QSignalSpy reports(&appearance, &platform::plugins::Appearance::brightnessChanged);

    QApplication::setPalette(darkPalette());
    // Setting the palette reports the new brightness synchronously, exactly once.
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(reports[0][0].value<Brightness>(), Brightness::Dark);
    EXPECT_EQ(appearance.brightness(), Brightness::Dark);
    EXPECT_EQ(cubit.state().theme, app::darkTheme());

    // Another dark palette is no change of appearance.
    QPalette darker = darkPalette();
    // A darker window colour is still dark, so no report follows.
    darker.setColor(QPalette::Window, Qt::black);
    QApplication::setPalette(darker);
    EXPECT_EQ(reports.count(), 1);

    // Restoring the light palette gives the second report and switches the cubit back.
    QApplication::setPalette(original);
    EXPECT_EQ(reports.count(), 2);
    EXPECT_EQ(appearance.brightness(), Brightness::Light);
    EXPECT_EQ(cubit.state().theme, app::lightTheme());
}

} // namespace
