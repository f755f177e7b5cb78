#pragma once

#include "cubit/alert_cubit/alert_cubit.h"
#include "cubit/device_cubit/device_cubit.h"
#include "cubit/menu_cubit/menu_cubit.h"
#include "cubit/onboarding_cubit/onboarding_cubit.h"
#include "cubit/privacy_policy_cubit/privacy_policy_cubit.h"
#include "lang/app-localizations.h"
#include "services/file.service.h"
#include "services/user.service.h"
#include "services/watch.service.h"
#include "support/AnimationDriver.h"
#include "support/EventLoop.h"
#include "support/FakeFilePicker.h"
#include "support/RecordingAnalytics.h"
#include "support/RecordingStoragePermission.h"
#include "support/RecordingWidgetReload.h"
#include "support/TestCubits.h"
#include "support/TestStores.h"
#include "support/UiTestSupport.h"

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
        : cubits(
              brightness, services(),
              app::StartupLoads{
                  .devices = {}, .groups = {}, .onboardingComplete = onboardingComplete, .privacyPolicyStatus = status})
    {
        window.resize(screenSize);
        window.show();
    }

    // The stores over the test's file, the file picker and the switches the overlays reach.
    app::AppServices services()
    {
        app::AppServices made;
        // No host on the other end: a sync after an import goes nowhere.
        made.watch = std::make_shared<app::WatchService>(nullptr);
        made.devices = stores.devices;
        made.users = stores.users;
        made.deviceImport = stores.deviceImport;
        made.files = std::make_shared<app::FileService>(picker, nullptr);
        made.plugins.widgetReload = widgetReload;
        made.plugins.storagePermission = permission;
        made.plugins.crashReporting = crashes;
        return made;
    }

    // Lets queued reactions run.
    static void drain() { testsupport::drainPostedEvents(); }

    // Runs every animation to its end (a spinner keeps turning), then lets the
    // layouts that follow from it (an overlay shown, a row shown) run.
    void settle()
    {
        animations.finishAll();
        drain();
    }

    // First, so it drives every animation made after it.
    testsupport::AnimationDriver animations;
    testsupport::TestStores stores;
    const app::AppLocalizations &l10n = app::lookupAppLocalizations(QLocale(QLocale::English));
    std::shared_ptr<testsupport::RecordingCrashReporting> crashes =
        std::make_shared<testsupport::RecordingCrashReporting>();
    std::shared_ptr<testsupport::FakeFilePicker> picker = std::make_shared<testsupport::FakeFilePicker>();
    std::shared_ptr<testsupport::RecordingStoragePermission> permission =
        std::make_shared<testsupport::RecordingStoragePermission>();
    std::shared_ptr<testsupport::RecordingWidgetReload> widgetReload =
        std::make_shared<testsupport::RecordingWidgetReload>();
    testsupport::TestCubits cubits;
    QWidget window;
};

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
