/*
 * Checks three start-up rules by calling them directly with fixed inputs: which supported locale a
 * system locale maps to, which device orientations are allowed for a device kind and screen size,
 * and the system bar style chosen from the theme and whether an overlay is shown. Only the
 * orientation test also goes through RecordedOrientations, which keeps every requested orientation
 * list in order.
 */
#include "main/pelzu.h"
#include "main/startup-rules.h"

#include "constants/app-theme.h"

#include <gtest/gtest.h>

namespace {

using app::DeviceOrientation;

TEST(LocaleResolution, FirstSupportedLocaleOfTheSameLanguageElseEnglish)
{
    struct Case
    {
        QLocale system;
        QLocale expected;
    };
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QLocale fr(QLocale::French, QLocale::France);
    const QLocale zh(QLocale::Chinese, QLocale::China);
    const QLocale de(QLocale::German, QLocale::Germany);
    // Traced cases: French in Canada gives the French locale, Traditional Chinese in Taiwan the
    // Chinese one and Swiss German the German one, so only the language has to match. Spanish and
    // the C locale have no supported language and fall back to US English, as does British
    // English.
    for (const Case &c :
         {Case{QLocale(QLocale::French, QLocale::Canada), fr}, Case{QLocale(QLocale::Spanish, QLocale::Spain), en},
          Case{QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan), zh},
          Case{QLocale(QLocale::German, QLocale::Switzerland), de},
          Case{QLocale(QLocale::English, QLocale::UnitedKingdom), en}, Case{QLocale::c(), en}})
        EXPECT_EQ(app::resolveLocale(c.system), c.expected) << c.system.name().toStdString();
}

TEST(Orientations, AllFourOnlyOnAWideEnoughTablet)
{
    const QList<DeviceOrientation> portrait{DeviceOrientation::portraitUp, DeviceOrientation::portraitDown};
    const QList<DeviceOrientation> all{DeviceOrientation::portraitUp, DeviceOrientation::landscapeLeft,
                                       DeviceOrientation::portraitDown, DeviceOrientation::landscapeRight};
    EXPECT_TRUE(app::isTabletModel(QStringLiteral("iPad13,4")));
    EXPECT_FALSE(app::isTabletModel(QStringLiteral("Debian GNU/Linux 12 (bookworm)")));
    // A tablet 820 wide allows all four and one 599 wide only portrait, while 600 by 600 allows
    // all again, so the limit lies between 599 and 600 on the first dimension. A non-tablet gets
    // portrait even with a larger size.
    EXPECT_EQ(app::allowedOrientations(true, {820, 1180}), all);
    EXPECT_EQ(app::allowedOrientations(true, {599, 1180}), portrait) << "split view narrows it";
    EXPECT_EQ(app::allowedOrientations(true, {600, 600}), all);
    EXPECT_EQ(app::allowedOrientations(false, {1024, 1366}), portrait);

    app::RecordedOrientations recorded;
    recorded.setPreferredOrientations(portrait);
    EXPECT_EQ(recorded.requests, QList<QList<DeviceOrientation>>{portrait});
}

TEST(SystemBars, StatusContentIsDarkOnlyInTheLightThemeWithoutOverlay)
{
    using B = app::Brightness;
    const app::ThemeState light{app::lightTheme(), platform::plugins::Brightness::Light};
    const app::ThemeState dark{app::darkTheme(), platform::plugins::Brightness::Dark};
    struct Case
    {
        const app::ThemeState &theme;
        bool overlay;
        B status, statusIcons, navigationIcons;
    };
    for (const Case &c :
         {Case{light, false, B::light, B::dark, B::dark}, Case{light, true, B::dark, B::light, B::dark},
          Case{dark, false, B::dark, B::light, B::light}, Case{dark, true, B::dark, B::light, B::light}}) {
        // Only the light theme without overlay gives dark status icons, and the navigation icons
        // follow the theme alone. In all four cases the status bar colour is fully transparent and
        // the navigation bar takes the theme's footer colour.
        const app::SystemUiOverlayStyle style = app::Pelzu::_systemUiOverlayStyle(c.overlay, c.theme);
        EXPECT_EQ(style.statusBarColor.alpha(), 0);
        EXPECT_EQ(style.statusBarBrightness, c.status);
        EXPECT_EQ(style.statusBarIconBrightness, c.statusIcons);
        EXPECT_EQ(style.systemNavigationBarIconBrightness, c.navigationIcons);
        EXPECT_EQ(style.systemNavigationBarColor, c.theme.theme.footerColor);
    }
}

} // namespace
