#pragma once

#include "constants/app-theme.h"
#include "cubit/scan_network_devices_cubit/scan_network_devices_cubit.h"
#include "pages/panel-page.h"
#include "platform/ui/FadingEdgeScrollArea.h"
#include "platform/ui/PullToRefresh.h"
#include "widgets/animated-value.helper.h"

#include <QList>
#include <QPointer>

#include <memory>

class QLabel;

namespace platform::plugins {
class Analytics;
}
namespace platform::ui {
class CrossFadeSwitcher;
} // namespace platform::ui

namespace app {

class AppLocalizations;
class CircularProgress;
class DeviceOption;
class GradientButton;
class OnboardingStep;

struct DeviceScanStyle
{
    int introMaxWidth;
    int introTop;
    int stepMaxHeight;
    qreal imageWidth;
    int gapLarge;
    int buttonGap;
    int introBottom;
    int companionPadding; // above and below the companion line
    qreal companionFontSize;
    int emptyHeightLess; // the empty view is the screen's height less this
};

namespace styles {
inline const DeviceScanStyle deviceScan{
    .introMaxWidth = 300,
    .introTop = 24,
    .stepMaxHeight = 380,
    .imageWidth = 230,
    .gapLarge = 24,
    .buttonGap = 10,
    .introBottom = 20,
    .companionPadding = 20,
    .companionFontSize = 12,
    .emptyHeightLess = 225,
};
} // namespace styles

// The device panel's network scan page. It owns `scanCubit` (made for this
// visit, in the introduction state) and shows, by its state, the introduction
// with "Download" and "Get started", the devices found while the scan runs
// with a progress indicator, or the final list with pull to refresh. A picked
// result cancels the scan and opens the add-device form prefilled with it, in
// the folder the scan was opened from. Leaving the page cancels the scan.
// `localizations` and `analytics` must outlive it.
class DeviceScan final : public PanelPage
{
    Q_OBJECT

public:
    DeviceScan(CubitProvider &cubits, const AppLocalizations &localizations, platform::plugins::Analytics &analytics,
               std::unique_ptr<ScanNetworkDevicesCubit> scanCubit, QWidget *parent = nullptr,
               const DeviceScanStyle &style = styles::deviceScan);
    ~DeviceScan() override;

    ScanNetworkDevicesCubit &scanCubit() const { return *_scanCubit; }
    platform::ui::CrossFadeSwitcher *switcher() const { return _switcher; }

    // The parts of the view shown now (null when it has none).
    OnboardingStep *introductionStep() const;
    GradientButton *downloadButton() const;
    GradientButton *getStartedButton() const;
    QLabel *companionLine() const;
    const QList<QPointer<DeviceOption>> &resultRows() const { return _rows; }
    CircularProgress *progress() const;
    QLabel *emptyLabel() const;
    platform::ui::FadingEdgeScrollArea *resultsArea() const { return _resultsArea; }
    platform::ui::PullToRefresh *refresh() const { return _refresh; }

private:
    void showState(const platform::bloc::StatePtr<ScanNetworkDevicesState> &state, Motion motion);
    QWidget *introduction();
    QWidget *results(const ScanNetworkDevicesState &state, bool completed);
    QWidget *_deviceList(const ScanNetworkDevicesState &state, bool completed);
    void pick(const DevicePtr &device);
    void _openPelzuCompanion();

    const AppLocalizations &_localizations;
    platform::plugins::Analytics &_analytics;
    std::unique_ptr<ScanNetworkDevicesCubit> _scanCubit;
    DeviceScanStyle _style;
    AppTheme _theme;
    platform::ui::CrossFadeSwitcher *_switcher;

    QPointer<OnboardingStep> _step;
    QPointer<GradientButton> _download;
    QPointer<GradientButton> _getStarted;
    QPointer<QLabel> _companion;
    QList<QPointer<DeviceOption>> _rows;
    QPointer<CircularProgress> _progress;
    QPointer<QLabel> _empty;
    QPointer<platform::ui::FadingEdgeScrollArea> _resultsArea;
    QPointer<platform::ui::PullToRefresh> _refresh;
};

} // namespace app
