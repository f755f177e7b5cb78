#include "cubit/alert_cubit/alert_cubit.h"
#include "cubit/device_management_cubit/device_management_cubit.h"
#include "cubit/keyboard_cubit/keyboard_cubit.h"
#include "cubit/slide_up_panel_cubit/slide_up_panel_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "main/app-cubits.h"
#include "main/cubit-provider.h"
#include "platform/bloc/Cubit.h"
#include "platform/plugins/haptics/Haptics.h"
#include "support/TestCubits.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

using app::CubitLookupError;
using app::CubitProvider;
using platform::plugins::Brightness;

// Notes when it is made and destroyed, and may hold another cubit it was made with.
QStringList journal;

template <int N> class Probe final : public platform::bloc::Cubit<int>
{
public:
    explicit Probe(platform::bloc::CubitBase *dependency = nullptr)
        : Cubit(N)
        , dependency(dependency)
    {
        journal.append(QStringLiteral("made %1").arg(N));
    }
    ~Probe() override { journal.append(QStringLiteral("destroyed %1").arg(N)); }

    platform::bloc::CubitBase *dependency;
};

class CubitProviderTest : public ::testing::Test
{
protected:
    void SetUp() override { journal.clear(); }
};

TEST_F(CubitProviderTest, MakesEachCubitOnItsFirstLookupOnly)
{
    CubitProvider provider;
    provider.provide<Probe<1>>([](CubitProvider &) { return std::make_unique<Probe<1>>(); });
    EXPECT_TRUE(provider.provides<Probe<1>>());
    EXPECT_FALSE(provider.isCreated<Probe<1>>());
    EXPECT_TRUE(journal.isEmpty());

    Probe<1> &first = provider.get<Probe<1>>();
    Probe<1> &again = provider.get<Probe<1>>();
    EXPECT_EQ(&first, &again);
    EXPECT_TRUE(provider.isCreated<Probe<1>>());
    EXPECT_EQ(journal, QStringList{"made 1"});
}

TEST_F(CubitProviderTest, AFactoryMakesWhatItLooksUpFirstAndTheLastMadeIsDestroyedFirst)
{
    {
        CubitProvider provider;
        provider.provide<Probe<1>>([](CubitProvider &) { return std::make_unique<Probe<1>>(); });
        provider.provide<Probe<2>>([](CubitProvider &p) { return std::make_unique<Probe<2>>(&p.get<Probe<1>>()); });
        provider.provide<Probe<3>>([](CubitProvider &) { return std::make_unique<Probe<3>>(); });

        Probe<2> &second = provider.get<Probe<2>>();
        EXPECT_EQ(second.dependency, &provider.get<Probe<1>>());
        EXPECT_FALSE(provider.isCreated<Probe<3>>());
        EXPECT_EQ(journal, (QStringList{"made 1", "made 2"}));
    }
    EXPECT_EQ(journal, (QStringList{"made 1", "made 2", "destroyed 2", "destroyed 1"}));
}

TEST_F(CubitProviderTest, HandsOutAValueWithoutOwningIt)
{
    Probe<1> own;
    {
        CubitProvider provider;
        provider.provideValue(own);
        EXPECT_TRUE(provider.isCreated<Probe<1>>());
        EXPECT_EQ(&provider.get<Probe<1>>(), &own);
    }
    EXPECT_EQ(journal, QStringList{"made 1"}); // still alive
}

TEST_F(CubitProviderTest, RefusesLookupsItCannotAnswer)
{
    CubitProvider provider;
    EXPECT_THROW(provider.get<Probe<1>>(), CubitLookupError);

    // A cubit whose making needs itself.
    provider.provide<Probe<2>>([](CubitProvider &p) { return std::make_unique<Probe<2>>(&p.get<Probe<2>>()); });
    EXPECT_THROW(provider.get<Probe<2>>(), CubitLookupError);
    EXPECT_FALSE(provider.isCreated<Probe<2>>());

    provider.provide<Probe<3>>([](CubitProvider &) { return std::unique_ptr<Probe<3>>(); });
    EXPECT_THROW(provider.get<Probe<3>>(), CubitLookupError);
}

TEST_F(CubitProviderTest, ARegistrationCanBeReplacedUntilItsCubitIsMade)
{
    CubitProvider provider;
    provider.provide<app::ThemeCubit>(
        [](CubitProvider &) { return std::make_unique<app::ThemeCubit>(Brightness::Light); });
    provider.provide<app::ThemeCubit>(
        [](CubitProvider &) { return std::make_unique<app::ThemeCubit>(Brightness::Dark); });
    EXPECT_TRUE(provider.get<app::ThemeCubit>().state().isDark());

    app::ThemeCubit other(Brightness::Light);
    EXPECT_THROW(provider.provideValue(other), CubitLookupError);
    EXPECT_TRUE(provider.get<app::ThemeCubit>().state().isDark());
}

TEST_F(CubitProviderTest, HandsOutTheGivenPluginsOrTheOnesInForce)
{
    testsupport::TestCubits cubits;
    EXPECT_EQ(&cubits.provider.haptics(), cubits.haptics.get());
    EXPECT_EQ(&cubits.provider.analytics(), cubits.analytics.get());
    EXPECT_EQ(&cubits.provider.urlOpener(), cubits.urlOpener.get());
    EXPECT_EQ(&cubits.provider.appearance(), cubits.appearance.get());

    const auto recording = std::make_shared<testsupport::RecordingHaptics>();
    CubitProvider partly(app::UiPlugins{.haptics = recording});
    EXPECT_EQ(&partly.haptics(), recording.get());
    EXPECT_EQ(&partly.urlOpener(), platform::plugins::UrlOpener::instance().get());
    EXPECT_EQ(&partly.appearance(), platform::plugins::Appearance::instance().get());
}

TEST_F(CubitProviderTest, TheApplicationsCubitsAreMadeOnDemand)
{
    testsupport::TestCubits cubits(Brightness::Dark);
    CubitProvider &provider = cubits.provider;
    EXPECT_TRUE(provider.provides<app::AlertCubit>());
    EXPECT_TRUE(provider.provides<app::ThemeCubit>());
    EXPECT_TRUE(provider.provides<app::DeviceManagementCubit>());
    EXPECT_TRUE(provider.provides<app::SlideUpPanelCubit>());
    EXPECT_TRUE(provider.provides<app::KeyboardCubit>());
    EXPECT_FALSE(provider.isCreated<app::ThemeCubit>());
    EXPECT_FALSE(provider.isCreated<app::KeyboardCubit>());

    // The theme starts with the appearance of the moment it is made, and follows it.
    app::ThemeCubit &theme = provider.get<app::ThemeCubit>();
    EXPECT_TRUE(theme.state().isDark());
    cubits.appearance->setBrightness(Brightness::Light);
    EXPECT_EQ(theme.state().theme, app::lightTheme());

    EXPECT_TRUE(provider.get<app::KeyboardCubit>().state().is<app::KeyboardClosed>()); // no keyboard on the desktop
    EXPECT_FALSE(provider.isCreated<app::SlideUpPanelCubit>());
}

} // namespace
