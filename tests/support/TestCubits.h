#pragma once

#include "main/app-cubits.h"
#include "main/cubit-provider.h"
#include "support/FakeAppearance.h"
#include "support/FakeUrlOpener.h"
#include "support/RecordingAnalytics.h"
#include "support/RecordingHaptics.h"

#include <memory>

namespace testsupport {

// What a widget test hands its widgets: the application's cubits as start-up
// registers them, plugins that record what they are asked, and an appearance
// the test switches (the theme follows it). Register a cubit of your own with
// provider.provide / provideValue before anything looks it up.
//
//     TestCubits cubits;
//     InputField field(cubits.provider, ...);
//     cubits.appearance->setBrightness(Brightness::Dark);
//     EXPECT_EQ(cubits.haptics->played, QStringList{"selectionClick"});
struct TestCubits
{
    explicit TestCubits(platform::plugins::Brightness brightness = platform::plugins::Brightness::Light)
        : appearance(std::make_shared<FakeAppearance>(brightness))
    {
        app::provideAppCubits(provider);
    }

    std::shared_ptr<FakeAppearance> appearance;
    std::shared_ptr<RecordingHaptics> haptics = std::make_shared<RecordingHaptics>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<FakeUrlOpener> urlOpener = std::make_shared<FakeUrlOpener>();
    app::CubitProvider provider{app::UiPlugins{haptics, analytics, urlOpener, appearance}};
};

} // namespace testsupport
