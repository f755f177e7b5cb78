#pragma once

#include "cubit/alert_cubit/alert_cubit.h"
#include "cubit/device_cubit/device_cubit.h"
#include "cubit/menu_cubit/menu_cubit.h"
#include "cubit/onboarding_cubit/onboarding_cubit.h"
#include "cubit/privacy_policy_cubit/privacy_policy_cubit.h"
#include "lang/app-localizations.h"
#include "platform/ui/UiTestSupport.h"
#include "services/user.service.h"
#include "support/RecordingAnalytics.h"
#include "support/TestCubits.h"
#include "support/TestStores.h"

#include <QCoreApplication>
#include <QLocale>
#include <QWidget>

#include <memory>

namespace overlaytest {

// The phone-sized window the overlays cover.
inline constexpr QSize screenSize(390, 844);

// What an overlay needs: the application's cubits over a database file of the
// test's own, recording plugins, and a shown window to cover.
struct OverlayFixture
{
    explicit OverlayFixture(app::PrivacyPolicyStatus status = app::PrivacyPolicyStatus::ACCEPTED,
                            bool onboardingComplete = true,
                            platform::plugins::Brightness brightness = platform::plugins::Brightness::Light)
        : cubits(brightness)
    {
        auto users = std::shared_ptr<app::UserService>(&app::UserService::instance(), [](app::UserService *) {});
        cubits.provider.provide<app::OnboardingCubit>([users, onboardingComplete](app::CubitProvider &) {
            return std::make_unique<app::OnboardingCubit>(onboardingComplete, users);
        });
        cubits.provider.provide<app::PrivacyPolicyCubit>([this, users, status](app::CubitProvider &) {
            return std::make_unique<app::PrivacyPolicyCubit>(
                app::PrivacyPolicyState{.isOpen = status == app::PrivacyPolicyStatus::REQUIRED, .status = status},
                app::PrivacyPolicyCubit::Services{users, cubits.analytics, crashes});
        });
        cubits.provider.provide<app::DeviceCubit>(
            [](app::CubitProvider &) { return std::make_unique<app::DeviceCubit>(app::DeviceState{}); });
        cubits.provider.provide<app::MenuCubit>([this](app::CubitProvider &p) {
            return std::make_unique<app::MenuCubit>(l10n, p.get<app::AlertCubit>(), p.get<app::DeviceCubit>(),
                                                    cubits.analytics);
        });
        window.resize(screenSize);
        window.show();
    }

    // Lets queued reactions run.
    static void drain()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    testsupport::TestStores stores;
    const app::AppLocalizations &l10n = app::lookupAppLocalizations(QLocale(QLocale::English));
    std::shared_ptr<testsupport::RecordingCrashReporting> crashes =
        std::make_shared<testsupport::RecordingCrashReporting>();
    testsupport::TestCubits cubits;
    QWidget window;
};

// Runs every animation under `widget` to its end, then lets the layouts that
// follow from it (a page shown, a row shown) run, as the event loop would.
inline void settle(QWidget &widget)
{
    uitest::finishAnimations(widget);
    OverlayFixture::drain();
}

inline int distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// The colour of a two-stop gradient laid from the top-left to the bottom-right
// corner of `area`, at `point`.
inline QRgb gradientAt(const QRectF &area, const QPointF &point, const QColor &from, const QColor &to)
{
    const QPointF diagonal = area.bottomRight() - area.topLeft();
    const QPointF offset = point - area.topLeft();
    const qreal t = std::clamp((offset.x() * diagonal.x() + offset.y() * diagonal.y()) /
                                   (diagonal.x() * diagonal.x() + diagonal.y() * diagonal.y()),
                               0.0, 1.0);
    const auto lerp = [t](int a, int b) { return qRound(a + (b - a) * t); };
    return qRgb(lerp(from.red(), to.red()), lerp(from.green(), to.green()), lerp(from.blue(), to.blue()));
}

} // namespace overlaytest
