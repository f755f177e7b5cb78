#pragma once

#include "constants/app-theme.h"
#include "cubit/device_management_cubit/device_management_cubit.h"

#include <QPointer>
#include <QWidget>

namespace platform::plugins {
class Analytics;
}
namespace platform::ui {
class CrossFadeSwitcher;
}

namespace app {

class AppLocalizations;
class CubitProvider;

// The device panel's frame.
struct DeviceManagementStyle
{
    int maxWidth;       // the content box; wider panels centre it
    qreal cornerRadius; // top corners of the clip
};

namespace styles {
inline const DeviceManagementStyle deviceManagement{.maxWidth = 600, .cornerRadius = 40};
}

// The device panel's content: the page for the top state of
// DeviceManagementCubit (folder list, folder contents, device and folder
// forms, network scan), in a box at most 600 wide clipped to rounded top
// corners on the theme's card colour. Logs a screen view for each new page
// state that has one.
//
// The home screen places it as the sliding panel's content
// (attachDevicePanel does that with the panel's settings); `localizations`
// and `analytics` must outlive it. Each visit to the scan page makes that
// page's scan cubit from the provider's network service, Wi-Fi information
// and analytics.
class DeviceManagement final : public QWidget
{
    Q_OBJECT

public:
    DeviceManagement(CubitProvider &cubits, const AppLocalizations &localizations,
                     platform::plugins::Analytics &analytics, QWidget *parent = nullptr,
                     const DeviceManagementStyle &style = styles::deviceManagement);
    ~DeviceManagement() override;

    // The page shown now (the one fading in during a switch).
    QWidget *page() const { return _page; }
    platform::ui::CrossFadeSwitcher *switcher() const { return _switcher; }
    // The content box (at most maxWidth wide) that holds the page.
    QWidget *box() const { return _box; }

    // The kind of page a state shows; a new page fades in only when it changes.
    static QString pageKind(const DeviceManagementState &state);
    // The screen view a state logs, or empty.
    static QString screenView(const DeviceManagementState &state);

    QSize sizeHint() const override { return _box->sizeHint(); }
    QSize minimumSizeHint() const override { return _box->minimumSizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *build(const DeviceManagementStatePtr &state);
    void showPage(const DeviceManagementStatePtr &state);

    CubitProvider &_cubits;
    const AppLocalizations &_localizations;
    platform::plugins::Analytics &_analytics;
    DeviceManagementStyle _style;
    AppTheme _theme;
    QWidget *_box;
    platform::ui::CrossFadeSwitcher *_switcher;
    QPointer<QWidget> _page;
};

} // namespace app
