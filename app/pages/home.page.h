#pragma once

#include "widgets/card-pieces.widget.h"
#include "widgets/device-network-info.widget.h"
#include "widgets/selected-device-actions.widget.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace platform::plugins {
class Analytics;
}

namespace platform::ui {
class CrossFadeSwitcher;
class FadingEdgeScrollArea;
class SlidingPanel;
class SnackBarPresenter;
} // namespace platform::ui

namespace app {

class AnyAddressResolver;
class AppLocalizations;
class AppMenu;
class CubitProvider;
class DeviceNetworkInfo;
class Footer;
class Header;
class OnboardingMenu;
class PrivacyPolicyMenu;
class SelectedDevice;
class SelectedDeviceActions;
class TextLine;

struct HomeStyle
{
    int contentMaxWidth;
    int paddingLeft;
    int paddingTop;
    int paddingRight;
    int paddingBottom;
    int actionsTop;      // above the quick actions
    int networkTitleGap; // between the actions and the network title
    qreal networkTitleSize;
    int networkCardGap; // between the network title and its card
};

namespace styles {
inline constexpr HomeStyle home{
    .contentMaxWidth = 600,
    .paddingLeft = 30,
    .paddingTop = 20,
    .paddingRight = 30,
    .paddingBottom = 30,
    .actionsTop = 20,
    .networkTitleGap = 20,
    .networkTitleSize = 16,
    .networkCardGap = 10,
};
} // namespace styles

// What the home screen scrolls: the header, then the selected-device cards
// and, while a device is selected, its actions and network information, in a
// column at most 600 wide. The column lies over the header's lower band.
class HomeContent final : public QWidget
{
    Q_OBJECT

public:
    HomeContent(CubitProvider &cubits, const AppLocalizations &localizations,
                std::shared_ptr<AnyAddressResolver> resolver, platform::plugins::Analytics &analytics,
                QWidget *parent = nullptr, const HomeStyle &style = styles::home);
    ~HomeContent() override;

    Header *header() const { return _header; }
    SelectedDevice *selectedDevice() const { return _selected; }
    platform::ui::CrossFadeSwitcher *details() const { return _details; }
    // Null while no device is selected.
    SelectedDeviceActions *actions() const { return _actions; }
    DeviceNetworkInfo *networkInfo() const { return _networkInfo; }
    // Where the centred column lies.
    QRect columnRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Placement
    {
        QRect column;
        QRect selected;
        QRect details;
        int height = 0;
    };
    Placement place(int width) const;
    void relayout();
    void showDetails(bool withDevice);
    QWidget *makeDeviceDetails();

    CubitProvider &_cubits;
    const AppLocalizations &_localizations;
    std::shared_ptr<AnyAddressResolver> _resolver;
    platform::plugins::Analytics &_analytics;
    const HomeStyle _style;
    Header *_header;
    SelectedDevice *_selected;
    platform::ui::CrossFadeSwitcher *_details;
    QPointer<SelectedDeviceActions> _actions;
    QPointer<DeviceNetworkInfo> _networkInfo;
    QPointer<TextLine> _networkTitle;
    bool _withDevice = false;
    bool _detailsShown = false;
};

// The application's one screen: the scrolling home content under the sliding
// device panel, the footer, the three full-screen overlays above the panel
// (menu, then consent, then onboarding on top; each shows and hides itself from
// its cubit), and the alerts as snack bars above everything.
class HomePage final : public QWidget
{
    Q_OBJECT

public:
    HomePage(CubitProvider &cubits, const AppLocalizations &localizations, std::shared_ptr<AnyAddressResolver> resolver,
             QWidget *parent = nullptr, const HomeStyle &style = styles::home);
    ~HomePage() override;

    platform::ui::FadingEdgeScrollArea *scrollArea() const { return _scroll; }
    HomeContent *content() const { return _content; }
    Footer *footer() const { return _footer; }
    platform::ui::SlidingPanel *panel() const { return _panel; }
    platform::ui::SnackBarPresenter *snackBars() const { return _snackBars; }
    AppMenu *appMenu() const { return _appMenu; }
    PrivacyPolicyMenu *privacyPolicyMenu() const { return _privacyPolicyMenu; }
    OnboardingMenu *onboardingMenu() const { return _onboardingMenu; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    void keepFooterReachable();

    CubitProvider &_cubits;
    platform::plugins::Analytics &_analytics;
    QColor _background;
    QWidget *_body;
    platform::ui::FadingEdgeScrollArea *_scroll;
    HomeContent *_content;
    Footer *_footer;
    platform::ui::SlidingPanel *_panel;
    AppMenu *_appMenu;
    PrivacyPolicyMenu *_privacyPolicyMenu;
    OnboardingMenu *_onboardingMenu;
    platform::ui::SnackBarPresenter *_snackBars;
};

} // namespace app
