/*
 * Covers CubitProvider, which hands out one cubit per type: factories registered with provide()
 * run on the first get() only, values given with provideValue() are handed out without being
 * owned, and a lookup it cannot answer throws CubitLookupError. Probe<N> is a separate cubit type
 * for each N and writes "made N" and "destroyed N" into the global journal, so tests can read the
 * order in which cubits were made and destroyed; the fixture clears the journal before each test
 * because every test shares it. Later tests use TestCubits, TestStores and the app's own cubits to
 * check that plugins and services come only from what the provider was given.
 */
#include "cubit/alert_cubit/alert_cubit.h"
#include "cubit/device_commands_cubit/device_commands_cubit.h"
#include "cubit/device_cubit/device_cubit.h"
#include "cubit/device_group_cubit/device_group_cubit.h"
#include "cubit/device_management_cubit/device_management_cubit.h"
#include "cubit/keyboard_cubit/keyboard_cubit.h"
#include "cubit/menu_cubit/menu_cubit.h"
#include "cubit/scan_network_devices_cubit/scan_network_devices_cubit.h"
#include "cubit/slide_up_panel_cubit/slide_up_panel_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "main/app-cubits.h"
#include "main/cubit-provider.h"
#include "platform/bloc/Cubit.h"
#include "platform/plugins/haptics/Haptics.h"
#include "services/device.service.h"
#include "services/group.service.h"
#include "support/RecordingWidgetReload.h"
#include "support/TestCubits.h"
#include "support/TestStores.h"
#include "support/WaitForTask.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

using app::CubitLookupError;
using app::CubitProvider;
using platform::plugins::Brightness;

// Notes when it is made and destroyed, and may hold another cubit it was made with.
QStringList journal;

// Each N is a separate type with its own registration, and N is also the cubit's initial state.
template <int N> class Probe final : public platform::bloc::Cubit<int>
{
public:
    // held keeps whatever the factory fetched while making this probe, so a test can check which
    // instance was passed in.
    explicit Probe(platform::bloc::CubitBase *held = nullptr)
        : Cubit(N)
        , dependency(held)
    {
        journal.append(QStringLiteral("made %1").arg(N));
    }
    ~Probe() override { journal.append(QStringLiteral("destroyed %1").arg(N)); }

    platform::bloc::CubitBase *dependency;
};

class CubitProviderTest : public ::testing::Test
{
protected:
    // journal is a file-level global, so entries from an earlier test would otherwise still be
    // there.
    void SetUp() override { journal.clear(); }
};

TEST_F(CubitProviderTest, MakesEachCubitOnItsFirstLookupOnly)
{
    CubitProvider provider;
    provider.provide<Probe<1>>([](CubitProvider &) { return std::make_unique<Probe<1>>(); });
    // The type is registered but not yet made: the factory has not run, so the journal stays
    // empty.
    EXPECT_TRUE(provider.provides<Probe<1>>());
    EXPECT_FALSE(provider.isCreated<Probe<1>>());
    EXPECT_TRUE(journal.isEmpty());

    Probe<1> &first = provider.get<Probe<1>>();
    Probe<1> &again = provider.get<Probe<1>>();
    // The second lookup returns the same object and the factory does not run again, so "made 1"
    // appears once.
    EXPECT_EQ(&first, &again);
    EXPECT_TRUE(provider.isCreated<Probe<1>>());
    EXPECT_EQ(journal, QStringList{"made 1"});
}

TEST_F(CubitProviderTest, AFactoryMakesWhatItLooksUpFirstAndTheLastMadeIsDestroyedFirst)
{
    {
        CubitProvider provider;
        provider.provide<Probe<1>>([](CubitProvider &) { return std::make_unique<Probe<1>>(); });
        // This factory calls get<Probe<1>>() while it runs, so Probe<1> is made first and the one
        // made is the one injected.
        provider.provide<Probe<2>>([](CubitProvider &p) { return std::make_unique<Probe<2>>(&p.get<Probe<1>>()); });
        provider.provide<Probe<3>>([](CubitProvider &) { return std::make_unique<Probe<3>>(); });

        Probe<2> &second = provider.get<Probe<2>>();
        EXPECT_EQ(second.dependency, &provider.get<Probe<1>>());
        // Probe<3> is registered but never looked up, so it is never made.
        EXPECT_FALSE(provider.isCreated<Probe<3>>());
        EXPECT_EQ(journal, (QStringList{"made 1", "made 2"}));
    }
    // When the provider goes out of scope it destroys cubits in the reverse order of making, so
    // Probe<2> goes before the Probe<1> it holds.
    EXPECT_EQ(journal, (QStringList{"made 1", "made 2", "destroyed 2", "destroyed 1"}));
}

TEST_F(CubitProviderTest, HandsOutAValueWithoutOwningIt)
{
    Probe<1> own;
    {
        CubitProvider provider;
        // The value counts as already created; the provider never destroys it, so the journal has
        // no "destroyed 1" after the provider's scope ends.
        provider.provideValue(own);
        EXPECT_TRUE(provider.isCreated<Probe<1>>());
        EXPECT_EQ(&provider.get<Probe<1>>(), &own);
    }
    EXPECT_EQ(journal, QStringList{"made 1"}); // still alive
}

TEST_F(CubitProviderTest, RefusesLookupsItCannotAnswer)
{
    CubitProvider provider;
    // A type that was never registered throws.
    EXPECT_THROW(provider.get<Probe<1>>(), CubitLookupError);

    // A cubit whose making needs itself.
    provider.provide<Probe<2>>([](CubitProvider &p) { return std::make_unique<Probe<2>>(&p.get<Probe<2>>()); });
    // The factory asks for its own type while it is being made; the lookup throws instead of
    // recursing, and the type stays unmade.
    EXPECT_THROW(provider.get<Probe<2>>(), CubitLookupError);
    EXPECT_FALSE(provider.isCreated<Probe<2>>());

    provider.provide<Probe<3>>([](CubitProvider &) { return std::unique_ptr<Probe<3>>(); });
    // A factory that returns a null pointer also makes the lookup throw.
    EXPECT_THROW(provider.get<Probe<3>>(), CubitLookupError);
}

TEST_F(CubitProviderTest, ARegistrationCanBeReplacedUntilItsCubitIsMade)
{
    CubitProvider provider;
    provider.provide<app::ThemeCubit>(
        [](CubitProvider &) { return std::make_unique<app::ThemeCubit>(Brightness::Light); });
    // While no ThemeCubit exists yet, a second provide() replaces the first registration, so the
    // Dark factory is the one that runs.
    provider.provide<app::ThemeCubit>(
        [](CubitProvider &) { return std::make_unique<app::ThemeCubit>(Brightness::Dark); });
    EXPECT_TRUE(provider.get<app::ThemeCubit>().state().isDark());

    app::ThemeCubit other(Brightness::Light);
    // Once the cubit is made, provideValue for its type throws and the existing cubit stays in
    // place.
    EXPECT_THROW(provider.provideValue(other), CubitLookupError);
    EXPECT_TRUE(provider.get<app::ThemeCubit>().state().isDark());
}

TEST_F(CubitProviderTest, HandsOutTheGivenPluginsAndRefusesMissingOnes)
{
    testsupport::TestCubits cubits;
    // TestCubits passes its plugin objects into its provider, and the accessors return those same
    // objects.
    EXPECT_EQ(&cubits.provider.haptics(), cubits.haptics.get());
    EXPECT_EQ(&cubits.provider.analytics(), cubits.analytics.get());
    EXPECT_EQ(&cubits.provider.urlOpener(), cubits.urlOpener.get());
    EXPECT_EQ(&cubits.provider.appearance(), cubits.appearance.get());

    // Nothing falls back to a global: what a test leaves out is missing.
    const auto recording = std::make_shared<testsupport::RecordingHaptics>();
    // Only haptics is given here; every other plugin accessor throws, and so does makeScanCubit,
    // which needs a plugin that is missing.
    CubitProvider partly(app::UiPlugins{.haptics = recording});
    EXPECT_EQ(&partly.haptics(), recording.get());
    EXPECT_THROW(partly.urlOpener(), CubitLookupError);
    EXPECT_THROW(partly.appearance(), CubitLookupError);
    EXPECT_THROW(partly.makeScanCubit(), CubitLookupError);
}

// The application's cubits are made from what start-up loaded and the services
// the provider holds: here a store file of the test's own.
TEST_F(CubitProviderTest, TheApplicationsCubitsUseTheProvidersServices)
{
    testsupport::TestStores stores;
    stores.db().execute(QStringLiteral("INSERT INTO groups (id, name) VALUES (1, 'Office')"));
    stores.db().execute(QStringLiteral("INSERT INTO devices VALUES (1, 'PC 1', '10.0.0.1', 'AA:BB:CC:DD:EE:01', 9, "
                                       "'10.0.0.1', NULL), (2, 'PC 2', '10.0.0.2', 'AA:BB:CC:DD:EE:02', 9, "
                                       "'10.0.0.2', NULL)"));
    // Devices that are never pinged for real.
    app::AppServices services = stores.appServices(
        nullptr, app::CorePlugins{.widgetReload = std::make_shared<testsupport::RecordingWidgetReload>()},
        app::DeviceNetwork{nullptr, nullptr});
    // The devices and groups are read back from the store through the services and awaited before
    // the cubits are made, so the cubits start with them.
    app::StartupLoads loads{testsupport::waitForTask(services.devices->devices()),
                            testsupport::waitForTask(services.groups->groups())};
    testsupport::TestCubits cubits(Brightness::Light, services, std::move(loads));
    CubitProvider &provider = cubits.provider;

    app::DeviceCubit &devices = provider.get<app::DeviceCubit>();
    // Both inserted devices are loaded, and the first one starts selected.
    ASSERT_EQ(devices.state().devices.size(), 2);
    EXPECT_EQ(devices.state().selectedDevice, devices.state().devices.first());

    app::DeviceGroupCubit &groups = provider.get<app::DeviceGroupCubit>();
    ASSERT_EQ(groups.state().groups.size(), 1);
    // addGroup writes through the group service into the test's own store, so the dump shows the
    // new row after Office in id order.
    testsupport::waitForTask(groups.addGroup(QStringLiteral("Attic")));
    EXPECT_EQ(stores.dump(QStringLiteral("SELECT name FROM groups ORDER BY id")),
              (std::vector<std::string>{"'Office'", "'Attic'"}));

    // Selection clicks go to the provider's haptics.
    devices.selectNextDevice();
    // The cubit plays its selection click through the provider's haptics, which recorded exactly
    // one.
    EXPECT_EQ(cubits.haptics->played, QStringList{QStringLiteral("selectionClick")});

    // A cubit whose plugin the services lack is refused, not made with a global.
    EXPECT_THROW(provider.get<app::MenuCubit>(), CubitLookupError);
    // The failed lookup leaves nothing half made.
    EXPECT_FALSE(provider.isCreated<app::MenuCubit>());
}

TEST_F(CubitProviderTest, ACubitWhoseServiceIsMissingFailsItsLookup)
{
    testsupport::TestCubits cubits;
    // Default TestCubits carry no services, so both lookups throw.
    EXPECT_THROW(cubits.provider.get<app::DeviceGroupCubit>(), CubitLookupError);
    EXPECT_THROW(cubits.provider.get<app::DeviceCommandsCubit>(), CubitLookupError);
    EXPECT_FALSE(cubits.provider.isCreated<app::DeviceCommandsCubit>());
    // The registration stays: given its services, a later lookup would make it.
    EXPECT_TRUE(cubits.provider.provides<app::DeviceCommandsCubit>());
}

TEST_F(CubitProviderTest, TheApplicationsCubitsAreMadeOnDemand)
{
    // The appearance starts Dark; the app's cubits are registered but none is made yet.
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
    // The theme keeps following appearance changes made after it was created.
    cubits.appearance->setBrightness(Brightness::Light);
    EXPECT_EQ(theme.state().theme, app::lightTheme());

    EXPECT_TRUE(provider.get<app::KeyboardCubit>().state().is<app::KeyboardClosed>()); // no keyboard on the desktop
    // Looking up other cubits does not make SlideUpPanelCubit as a side effect.
    EXPECT_FALSE(provider.isCreated<app::SlideUpPanelCubit>());
}

} // namespace
