#pragma once

#include "lang/app-localizations.h"
#include "main/app-cubits.h"
#include "main/cubit-provider.h"
#include "main/gui-window-metrics.h"
#include "services/app-services.h"
#include "support/FakeAppearance.h"
#include "support/FakeStoreReview.h"
#include "support/FakeUrlOpener.h"
#include "support/RecordingAnalytics.h"
#include "support/RecordingHaptics.h"

#include <QLocale>

#include <memory>
#include <utility>

namespace testsupport {

// What a widget test hands its widgets: the application's cubits as start-up
// registers them (English texts), plugins that record what they are asked, an
// appearance the test switches (the theme follows it), and the services the
// test gives (none by default: a cubit that needs a missing one fails its
// lookup), bound into the cubits' and the pages' factories as start-up binds
// them. Register a cubit of your own with provider.provide / provideValue
// before anything looks it up.
//
//     TestCubits cubits;
//     InputField field(cubits.provider, ...);
//     cubits.appearance->setBrightness(Brightness::Dark);
//     EXPECT_EQ(cubits.haptics->played, QStringList{"selectionClick"});
//
//     TestStores stores;
//     TestCubits withStores(Brightness::Light, app::AppServices{.groups = stores.groups});
struct TestCubits
{
    explicit TestCubits(platform::plugins::Brightness brightness = platform::plugins::Brightness::Light,
                        app::AppServices services = {}, app::StartupLoads loads = {})
        : appearance(std::make_shared<FakeAppearance>(brightness))
        , provider(plugins(), app::pageFactories(services, plugins()))
    {
        app::provideAppCubits(provider, services, std::move(loads),
                              app::lookupAppLocalizations(QLocale(QLocale::English)));
    }

    app::UiPlugins plugins() const
    {
        return app::UiPlugins{.haptics = haptics,
                              .analytics = analytics,
                              .urlOpener = urlOpener,
                              .appearance = appearance,
                              .storeReview = storeReview,
                              .windowMetrics = windowMetrics};
    }

    std::shared_ptr<FakeAppearance> appearance;
    std::shared_ptr<RecordingHaptics> haptics = std::make_shared<RecordingHaptics>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<FakeUrlOpener> urlOpener = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<FakeStoreReview> storeReview = std::make_shared<FakeStoreReview>();
    // The offscreen platform's own: no on-screen keyboard.
    std::shared_ptr<app::WindowMetrics> windowMetrics = std::make_shared<app::GuiWindowMetrics>();
    app::CubitProvider provider;
};

} // namespace testsupport
