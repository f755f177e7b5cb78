#include "HomeFixture.h"

#include "cubit/device_cubit/device_cubit.h"
#include "cubit/privacy_policy_cubit/privacy_policy_cubit.h"
#include "cubit/slide_up_panel_cubit/slide_up_panel_cubit.h"
#include "main/pelzu.h"
#include "platform/engine/BinaryMessenger.h"
#include "platform/engine/MethodChannel.h"
#include "platform/ui/SnackBarPresenter.h"
#include "services/network.service.h"
#include "support/EventLoop.h"
#include "widgets/app-menu.widget.h"
#include "widgets/footer.widget.h"
#include "widgets/gradient-button.widget.h"
#include "widgets/icon-button.widget.h"
#include "widgets/onboarding-menu.widget.h"
#include "widgets/onboarding-step.widget.h"
#include "widgets/privacy-policy-menu.widget.h"
#include "widgets/text-button.widget.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace std::chrono_literals;
using hometest::Brightness;
using hometest::Home;
using hometest::twoDevices;
using platform::engine::BinaryMessenger;
using platform::engine::EncodableMap;
using platform::engine::EncodableValue;
using platform::engine::MethodCall;
using platform::engine::MethodChannel;
using platform::engine::MethodResult;

// What start-up reads on the first run: no settings row yet.
app::StartupLoads firstRun()
{
    app::StartupLoads loads;
    loads.onboardingComplete = false;
    loads.privacyPolicyStatus = app::PrivacyPolicyStatus::REQUIRED;
    return loads;
}

// The host's end of App's messenger: answers every ping and keeps the calls.
struct PingHost
{
    PingHost()
        : ends(BinaryMessenger::createPair())
        , network(std::make_shared<app::NetworkService>(ends.second.get()))
    {
        MethodChannel(ends.first.get(), QStringLiteral("pelzu/ping"))
            .setMethodCallHandler([this](const MethodCall &call, const MethodResult &result) {
                calls.append(call);
                result.success(EncodableValue(1.0));
            });
    }

    // The network service over this messenger and a Wi-Fi with a gateway.
    app::AppServices services() const
    {
        app::AppServices services;
        services.network = network;
        services.plugins.wifiInfo = std::make_shared<cardstest::FixedWifiInfo>(hometest::homeWifi);
        return services;
    }

    std::pair<std::unique_ptr<BinaryMessenger>, std::unique_ptr<BinaryMessenger>> ends;
    std::shared_ptr<app::NetworkService> network;
    QList<MethodCall> calls;
};

// The page's own child that shows at `point`: the topmost of its layers there.
QWidget *layerAt(QWidget &page, QPoint point)
{
    QWidget *widget = page.childAt(point);
    while (widget && widget->parentWidget() != &page)
        widget = widget->parentWidget();
    return widget;
}

QPoint centreOf(QWidget &page, QWidget &widget)
{
    return widget.mapTo(&page, widget.rect().center());
}

TEST(HomeOverlays, FirstRunShowsOnboardingOverTheConsentSheetThenTheHome)
{
    PingHost host;
    Home home(twoDevices(), Brightness::Light, {390, 844}, firstRun(), host.services());
    app::HomePage &page = *home.page;
    app::OnboardingMenu &onboarding = *page.onboardingMenu();
    app::PrivacyPolicyMenu &consent = *page.privacyPolicyMenu();
    const QPoint middle = page.rect().center();

    // Both stand in place from the first frame, the onboarding on top; the menu is away.
    EXPECT_EQ(onboarding.geometry(), page.rect());
    EXPECT_EQ(consent.geometry(), page.rect());
    EXPECT_TRUE(consent.isVisible());
    EXPECT_FALSE(page.appMenu()->isVisible());
    EXPECT_EQ(layerAt(page, middle), &onboarding);
    EXPECT_EQ(layerAt(page, centreOf(page, *page.footer()->menuButton())), &onboarding);

    // A window resized keeps the order (and the overlays follow its size).
    page.resize(1024, 768);
    QCoreApplication::processEvents();
    EXPECT_EQ(consent.geometry(), page.rect());
    EXPECT_EQ(layerAt(page, page.rect().center()), &onboarding);
    page.resize(390, 844);
    QCoreApplication::processEvents();

    // Skip slides the onboarding away and uncovers the consent sheet; the gateway is pinged once.
    QTest::mouseClick(onboarding.step(0)->skipButton(), Qt::LeftButton);
    home.finishAnimations();
    EXPECT_FALSE(onboarding.isVisible());
    EXPECT_EQ(layerAt(page, middle), &consent);
    ASSERT_TRUE(testsupport::runUntil([&] { return !host.calls.isEmpty(); }, 5s));
    testsupport::runFor(100ms);
    ASSERT_EQ(host.calls.size(), 1);
    EXPECT_EQ(host.calls[0].method, QStringLiteral("ping"));
    EXPECT_EQ(host.calls[0].arguments,
              EncodableValue(EncodableMap{{EncodableValue("ipAddress"), EncodableValue("192.168.1.1")},
                                          {EncodableValue("timeout"), EncodableValue(1000)}}));

    // Accept leaves the home screen with its footer within reach.
    QTest::mouseClick(consent.acceptButton(), Qt::LeftButton, {}, consent.acceptButton()->rect().center());
    home.finishAnimations();
    EXPECT_FALSE(consent.isVisible());
    const QPoint menuButton = centreOf(page, *page.footer()->menuButton());
    EXPECT_EQ(page.childAt(menuButton), page.footer()->menuButton());
    EXPECT_EQ(home.provider().get<app::PrivacyPolicyCubit>().state().status, app::PrivacyPolicyStatus::ACCEPTED);
    EXPECT_EQ(host.calls.size(), 1);
}

TEST(HomeOverlays, TheConsentSheetOpensOverTheMenuAndAlertsShowAboveBoth)
{
    Home home(twoDevices());
    app::HomePage &page = *home.page;
    app::AppMenu &menu = *page.appMenu();
    app::PrivacyPolicyMenu &consent = *page.privacyPolicyMenu();
    const QPoint middle = page.rect().center();
    EXPECT_FALSE(menu.isVisible());
    EXPECT_FALSE(consent.isVisible());
    EXPECT_FALSE(page.onboardingMenu()->isVisible());

    // The menu slides in above the panel (even while the panel is open).
    home.provider().get<app::SlideUpPanelCubit>().setIsOpen(true);
    home.finishAnimations();
    QWidget &menuButton = *page.footer()->menuButton();
    QTest::mouseClick(&menuButton, Qt::LeftButton, {}, menuButton.rect().center());
    home.finishAnimations();
    EXPECT_EQ(layerAt(page, middle), &menu);

    // Its "Privacy Consent" entry opens the sheet above it; the menu stays open below.
    app::TextButton &consentEntry = *menu.entries().last();
    ASSERT_EQ(consentEntry.text(), QStringLiteral("Privacy Consent"));
    QTest::mouseClick(&consentEntry, Qt::LeftButton, {}, consentEntry.rect().center());
    home.finishAnimations();
    EXPECT_EQ(layerAt(page, middle), &consent);
    EXPECT_TRUE(menu.isVisible());
    page.resize(1024, 768);
    QCoreApplication::processEvents();
    EXPECT_EQ(layerAt(page, page.rect().center()), &consent) << "a resize keeps the order";

    // An alert (an import's outcome, say) shows above every overlay.
    home.cubits.alerts.alert(QStringLiteral("Imported"), [] {});
    platform::ui::SnackBarPresenter &bars = *page.snackBars();
    home.animations.advanceBy(platform::ui::styles::snackBar.enterDuration);
    ASSERT_TRUE(bars.view()->isVisible());
    EXPECT_EQ(layerAt(page, centreOf(page, *bars.view())), bars.view());

    // Closing the sheet returns to the menu.
    QTest::mouseClick(consent.closeButton(), Qt::LeftButton, {}, consent.closeButton()->rect().center());
    QCoreApplication::processEvents(); // the sheet hears its cubit after the tap
    home.animations.advanceBy(1s);     // the sheet's slide, well within the alert's time on screen
    QCoreApplication::processEvents();
    ASSERT_TRUE(bars.isShowing());
    EXPECT_FALSE(consent.isVisible());
    EXPECT_EQ(layerAt(page, page.rect().center()), &menu);
}

// The root widget over the home screen's cubits, as start-up shows it in a window.
struct Root : hometest::HomeCubits
{
    Root()
        : HomeCubits(twoDevices(), Brightness::Light, {390, 844}, hometest::laterRun(), {})
        , root(std::make_unique<app::Pelzu>(provider(), cardstest::english(), nullptr))
    {
        root->resize(390, 844);
        root->show();
        root->activateWindow();
        QCoreApplication::processEvents();
    }

    // Counts the awake-status checks of the first device from now on.
    void countChecks()
    {
        checks = 0;
        watch = cubits.deviceCubit().state().devices.first()->awakeStatus().listen(
            [this](const app::DeviceAwakeStatus &status) {
                if (status.status == app::DeviceAwakeStatusEnum::PENDING)
                    ++checks;
            });
        checks = 0; // the current value comes first
    }

    std::unique_ptr<app::Pelzu> root;
    int checks = 0;
    platform::bloc::Subscription watch;
};

// Minimised or hidden is the phone's background: showing the window again
// checks every device once. Focus lost alone is inactive: nothing is checked.
TEST(RootLifecycle, BackFromTheBackgroundChecksOnceFocusAloneNever)
{
    struct Case
    {
        const char *name;
        std::function<void(QWidget &window, QWidget &other)> away;
        std::function<void(QWidget &window, QWidget &other)> back;
        int checks;
    };
    const Case cases[] = {
        {"minimised, then restored", [](QWidget &w, QWidget &) { w.showMinimized(); },
         [](QWidget &w, QWidget &) { w.showNormal(); }, 1},
        {"hidden, then shown", [](QWidget &w, QWidget &) { w.hide(); }, [](QWidget &w, QWidget &) { w.show(); }, 1},
        {"focus given to another window, then back",
         [](QWidget &, QWidget &other) {
             other.show();
             other.activateWindow();
         },
         [](QWidget &w, QWidget &) { w.activateWindow(); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Root root;
        QWidget other;
        other.resize(100, 100);
        ASSERT_TRUE(QTest::qWaitForWindowActive(root.root.get()));
        root.countChecks();

        c.away(*root.root, other);
        QCoreApplication::processEvents();
        if (c.checks == 0) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        }
        EXPECT_EQ(root.checks, 0) << "nothing is checked while away";
        EXPECT_EQ(root.root->wasPaused(), c.checks > 0);

        c.back(*root.root, other);
        QCoreApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitForWindowActive(root.root.get()));
        QCoreApplication::processEvents();
        EXPECT_EQ(root.checks, c.checks);
        EXPECT_FALSE(root.root->wasPaused());
    }
}

} // namespace
