#pragma once

#include "../home_cards/CardsTestSupport.h"

#include "cubit/device_group_cubit/device_group_cubit.h"
#include "cubit/header_cubit/header_cubit.h"
#include "cubit/menu_cubit/menu_cubit.h"
#include "cubit/uri_scheme_cubit/uri_scheme_cubit.h"
#include "main/app-cubits.h"
#include "pages/home.page.h"
#include "platform/plugins/deep_links/LinuxDeepLinks.h"
#include "services/file.service.h"
#include "support/AnimationDriver.h"
#include "support/RecordingStoragePermission.h"

#include <QCoreApplication>

#include <memory>

namespace hometest {

using platform::plugins::Brightness;

// What start-up reads on a later run: onboarding done, consent answered, so
// no overlay covers the home screen.
inline app::StartupLoads laterRun()
{
    app::StartupLoads loads;
    loads.onboardingComplete = true;
    loads.privacyPolicyStatus = app::PrivacyPolicyStatus::DECLINED;
    return loads;
}

inline const platform::plugins::WifiAddresses homeWifi{QStringLiteral("192.168.1.20"), QStringLiteral("192.168.1.1"),
                                                       QStringLiteral("255.255.255.0")};

// The application's cubits as the home screen uses them: the given devices,
// an English device-command cubit, fixed network information and no links;
// `loads` decides which overlays start open, `services` adds to the fakes.
struct HomeCubits
{
    explicit HomeCubits(QList<app::DevicePtr> devices, Brightness brightness, QSize size, app::StartupLoads loads,
                        app::AppServices services)
        : cubits(std::move(devices), 0, homeWifi, std::move(loads), std::move(services))
    {
        auto &provider = cubits.cubits.provider;
        cubits.cubits.appearance->setBrightness(brightness);
        provider.provideValue(header);
        // The device panel's folder pages read the folders.
        provider.provide<app::DeviceGroupCubit>([this](app::CubitProvider &) {
            return std::make_unique<app::DeviceGroupCubit>(app::DeviceGroupState{}, cubits.stores.groups);
        });
        provider.provide<app::MenuCubit>([this](app::CubitProvider &p) {
            app::MenuCubit::Services menuServices{
                std::make_shared<app::FileService>(nullptr, nullptr), cubits.stores.deviceImport,
                std::make_shared<testsupport::RecordingStoragePermission>(), cubits.cubits.analytics};
            return std::make_unique<app::MenuCubit>(cardstest::english(), p.get<app::AlertCubit>(),
                                                    p.get<app::DeviceCubit>(), std::move(menuServices));
        });
        provider.provide<app::UriSchemeCubit>([this](app::CubitProvider &p) {
            return std::make_unique<app::UriSchemeCubit>(cardstest::english(), p.get<app::AlertCubit>(),
                                                         p.get<app::DeviceCubit>(), p.get<app::DeviceCommandsCubit>(),
                                                         links);
        });
        header.setHeaderHeight(size);
    }

    app::CubitProvider &provider() { return cubits.cubits.provider; }
    testsupport::RecordingAnalytics &analytics() { return *cubits.cubits.analytics; }

    // Runs every animation to its end, as if its time had passed (a snack
    // bar's time on screen too); reactions queued before it, which may start
    // one, run first, and those that follow it after.
    void finishAnimations()
    {
        QCoreApplication::processEvents();
        animations.finishAll();
        QCoreApplication::processEvents();
    }

    // First, so every animation of the screen runs on test time.
    testsupport::AnimationDriver animations;
    cardstest::CardCubits cubits;
    app::HeaderCubit header;
    std::shared_ptr<platform::plugins::LinuxDeepLinks> links = std::make_shared<platform::plugins::LinuxDeepLinks>();
};

// The home screen over those cubits, shown at `size`.
struct Home : HomeCubits
{
    explicit Home(QList<app::DevicePtr> devices, Brightness brightness = Brightness::Light, QSize size = {390, 844},
                  app::StartupLoads loads = laterRun(), app::AppServices services = {})
        : HomeCubits(std::move(devices), brightness, size, std::move(loads), std::move(services))
    {
        page = std::make_unique<app::HomePage>(provider(), cardstest::english(), nullptr);
        page->resize(size);
        page->show();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<app::HomePage> page;
};

inline QList<app::DevicePtr> twoDevices()
{
    return {cardstest::device(QStringLiteral("Desktop"), QStringLiteral("192.168.1.255"), 1),
            cardstest::device(QStringLiteral("Media server"), QStringLiteral("192.168.1.12"), 2)};
}

} // namespace hometest
