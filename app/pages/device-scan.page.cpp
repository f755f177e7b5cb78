/*
 * Runs the network scan page, which owns a scan cubit made for this visit and renders its state
 * into a cross-fade switcher. The state shows either the introduction or a results view: a
 * clipped, growing list with a progress indicator while scanning, or a scrollable pull-to-refresh
 * list once completed. Each state rebuilds the view from scratch and repoints the QPointer fields
 * that expose its parts, and theme changes rebuild it without animation. A listener on
 * DeviceManagementCubit cancels the scan once another state is on top, and the destructor cancels
 * and closes the cubit.
 */
#include "pages/device-scan.page.h"

#include "constants/app-colors.h"
#include "cubit/device_management_cubit/device_management_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "factories/onboarding.factory.h"
#include "factories/pelzu-website-url.factory.h"
#include "lang/app-localizations.h"
#include "main/cubit-provider.h"
#include "platform/bloc/Bloc.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/haptics/Haptics.h"
#include "platform/plugins/url_opener/UrlOpener.h"
#include "platform/ui/CrossFadeSwitcher.h"
#include "platform/ui/FadingEdgeScrollArea.h"
#include "platform/ui/FadingEdges.h"
#include "platform/ui/MaxWidthLayout.h"
#include "platform/ui/PullToRefresh.h"
#include "widgets/app-fonts.h"
#include "widgets/circular-progress.widget.h"
#include "widgets/device-option.widget.h"
#include "widgets/gradient-button.widget.h"
#include "widgets/onboarding-step.widget.h"
#include "widgets/overlay-buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace app {

using platform::bloc::makeState;
using platform::bloc::StatePtr;

namespace {

// Switcher kinds. Every results state shares one kind, so running and completed results replace
// each other without the fade kept for a change of kind.
const QString introKind = QStringLiteral("introduction");
const QString resultsKind = QStringLiteral("results");
const QString companionName = QStringLiteral("Pelzu Companion.");
// Appended to the website address to form the page `_openPelzuCompanion` opens. `companionLink` is
// only the href in the rich text; the link handler ignores which link was hit.
const QString companionFragment = QStringLiteral("#pelzu-companion");
const QString companionLink = QStringLiteral("pelzu-companion");
const QString getStartedEvent = QStringLiteral("scanning_devices_get_started");
const QString refreshEvent = QStringLiteral("refresh_scan_devices_list");
const QString companionEvent = QStringLiteral("open_pelzu_companion");

// Sets WindowText, the palette role a QLabel draws its plain text with.
void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// Holds one item at the top at its natural height, however much room there
// is: what reaches below the bottom is clipped instead of squeezed, and the
// item asks its parent for no height.
class NaturalHeightLayout final : public QLayout
{
public:
    explicit NaturalHeightLayout(QWidget *parent)
        : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    // The layout owns its single item and deletes it through `takeAt` on destruction.
    ~NaturalHeightLayout() override { delete takeAt(0); }

    void addItem(QLayoutItem *item) override
    {
        // Only one item is kept; adding another deletes the previous one.
        delete _item;
        _item = item;
    }
    int count() const override { return _item ? 1 : 0; }
    QLayoutItem *itemAt(int index) const override { return index == 0 ? _item : nullptr; }
    QLayoutItem *takeAt(int index) override { return index == 0 ? std::exchange(_item, nullptr) : nullptr; }
    QSize sizeHint() const override { return _item ? _item->sizeHint() : QSize(); }
    // A minimum height of zero lets the parent make this view shorter than its item. Only the
    // item's minimum width is still passed up.
    QSize minimumSize() const override { return QSize(_item ? _item->minimumSize().width() : 0, 0); }
    Qt::Orientations expandingDirections() const override { return {}; }

    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        if (!_item)
            return;
        // The height comes from `heightForWidth` when the item supports it, so word-wrapped rows
        // get what they need at this width. It can exceed the rect: in a 300-high rect, an item
        // needing 450 stays 450 high, and the rest is clipped.
        const int height =
            _item->hasHeightForWidth() ? _item->heightForWidth(rect.width()) : _item->sizeHint().height();
        _item->setGeometry(QRect(rect.left(), rect.top(), rect.width(), height));
    }

private:
    QLayoutItem *_item = nullptr;
};

} // namespace

DeviceScan::DeviceScan(CubitProvider &cubits, const AppLocalizations &localizations,
                       platform::plugins::Analytics &analytics, std::unique_ptr<ScanNetworkDevicesCubit> scanCubit,
                       QWidget *parent, const DeviceScanStyle &style)
    : PanelPage(cubits, localizations.scanNetworkTitle(), nullptr, parent)
    , _localizations(localizations)
    , _analytics(analytics)
    , _scanCubit(std::move(scanCubit))
    , _style(style)
    , _switcher(new platform::ui::CrossFadeSwitcher)
{
    // A null cubit is rejected before any subscription is made.
    if (!_scanCubit)
        throw std::invalid_argument("DeviceScan needs its scan cubit");
    platform::ui::CrossFadeStyle fade = platform::ui::styles::crossFade;
    // Copies the shared cross-fade style and changes only its alignment, so views sit at the top,
    // centred horizontally.
    fade.alignment = Qt::AlignTop | Qt::AlignHCenter;
    _switcher->setStyle(fade);
    body()->addWidget(_switcher, 1);

    namespace bloc = platform::bloc;
    bloc::builder(cubits.get<ThemeCubit>(), this, [this](const ThemeState &state) {
        // An invalid background colour means no theme has been stored yet. That first call only
        // stores it, and the scan builder below draws the first view.
        const bool first = !_theme.backgroundColor.isValid();
        _theme = state.theme;
        // The views are rebuilt in the new colours; the kind stays, so nothing fades.
        if (!first)
            showState(_scanCubit->state(), Motion::Jump);
    });
    // Leaving the stack stops the scan at once, not only once the page has faded out.
    auto &pages = cubits.get<DeviceManagementCubit>();
    // `shownFor` is the stack's top state when the page is built. Any other top, whether pushed
    // over it or popped back to, cancels the scan.
    bloc::listener(pages, this, [this, shownFor = pages.state()](const DeviceManagementStatePtr &state) {
        if (state != shownFor)
            _scanCubit->cancelScanDevices();
    });
    bool first = true;
    // The first scan state jumps in; later ones animate.
    bloc::builder(*_scanCubit, this, [this, first](const StatePtr<ScanNetworkDevicesState> &state) mutable {
        showState(state, first ? Motion::Jump : Motion::Animate);
        first = false;
    });
}

DeviceScan::~DeviceScan()
{
    // Leaving the page stops its scan; nothing it found is kept.
    _scanCubit->cancelScanDevices();
    // `close()` follows the cancel while the cubit is still owned here; the unique_ptr deletes it
    // afterwards.
    _scanCubit->close();
}

OnboardingStep *DeviceScan::introductionStep() const
{
    return _step;
}

GradientButton *DeviceScan::downloadButton() const
{
    return _download;
}

GradientButton *DeviceScan::getStartedButton() const
{
    return _getStarted;
}

QLabel *DeviceScan::companionLine() const
{
    return _companion;
}

CircularProgress *DeviceScan::progress() const
{
    return _progress;
}

QLabel *DeviceScan::emptyLabel() const
{
    return _empty;
}

void DeviceScan::showState(const StatePtr<ScanNetworkDevicesState> &state, Motion motion)
{
    // Onboarding shows the introduction. Every other state shows results, using the completed
    // layout only for ScanNetworkDevicesCompleted.
    if (state.is<ScanNetworkDevicesOnboarding>()) {
        _switcher->setPage(introduction(), introKind, motion);
        return;
    }
    _switcher->setPage(results(*state, state.is<ScanNetworkDevicesCompleted>()), resultsKind, motion);
}

QWidget *DeviceScan::introduction()
{
    // The fading edges use the card colour, the same colour the panel sheet is painted in.
    auto *scroll = new platform::ui::FadingEdgeScrollArea(_theme.cardColor);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(_style.introTop);

    // The step shows only a title, text and image, with both of its own buttons hidden. The page
    // adds Download and Get started below it instead.
    const OnboardingStepContent stepContent{
        .title = {OnboardingTitleRun{_localizations.scanNetworkTitle(), OnboardingTitleRun::Kind::Plain}},
        .description = _localizations.scanNetworkIntro(),
        .buttonText = {},
        .skipText = {},
        .image = onboardingImages::scanNetwork,
        .imageWidth = _style.imageWidth,
        .showSkipButton = false,
        .showNextButton = false,
        .action = OnboardingStepContent::Action::NextPage,
    };
    _step = new OnboardingStep(cubits(), stepContent);
    _step->setMaximumHeight(_style.stepMaxHeight);
    layout->addWidget(_step);
    layout->addSpacing(_style.gapLarge);

    GradientButtonStyle downloadStyle = styles::overlayGradientButton;
    // Download is drawn inverted: a flat gradient in the text colour, with the background colour
    // for its label.
    downloadStyle.labelColor = _theme.backgroundColor;
    _download = new GradientButton(_localizations.downloadButton(), nullptr, downloadStyle);
    _download->setGradient(AppGradient{{_theme.textColor, _theme.textColor}, QPointF(0, 0), QPointF(1, 1)});
    connect(_download, &QAbstractButton::clicked, this, [this] {
        cubits().haptics().selectionClick();
        _openPelzuCompanion();
    });
    layout->addWidget(_download, 0, Qt::AlignHCenter);
    layout->addSpacing(_style.buttonGap);

    _getStarted = new GradientButton(_localizations.getStartedButton(), nullptr, styles::overlayGradientButton);
    connect(_getStarted, &QAbstractButton::clicked, this, [this] {
        _analytics.logEvent(getStartedEvent);
        cubits().haptics().selectionClick();
        // The scan's next state reaches the scan builder, which replaces this introduction with
        // results.
        _scanCubit->scanForDevices();
    });
    layout->addWidget(_getStarted, 0, Qt::AlignHCenter);
    layout->addSpacing(_style.introBottom);

    // The expanding width lets MaxWidthLayout widen the column up to `introMaxWidth`. The stretch
    // after the box keeps it at the top of the scroll content.
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *box = new QWidget;
    (new platform::ui::MaxWidthLayout(box, _style.introMaxWidth))->setWidget(column);
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(box);
    contentLayout->addStretch();
    scroll->setWidget(content);
    // The content stays transparent so the scroll area's own background shows through.
    content->setAutoFillBackground(false);
    return scroll;
}

QWidget *DeviceScan::results(const ScanNetworkDevicesState &state, bool completed)
{
    auto *view = new QWidget;
    QWidget *column = view;
    // A running scan's column sits inside a NaturalHeightLayout. A completed view lays out
    // directly on `view`, where the list takes the stretch.
    if (!completed) {
        // While the scan runs the rows keep their height and do not scroll;
        // those below the page are clipped until the completed list takes over.
        column = new QWidget;
        (new NaturalHeightLayout(view))->addWidget(column);
    }
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // `_companion` now points at the label of the view being built.
    _companion = new QLabel;
    _companion->setTextFormat(Qt::RichText);
    _companion->setFont(textFont(_style.companionFontSize));
    _companion->setAlignment(Qt::AlignHCenter);
    _companion->setWordWrap(true);
    _companion->setContentsMargins(0, _style.companionPadding, 0, _style.companionPadding);
    _companion->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The arguments are the text colour, the escaped requirement sentence, the link target, the
    // brand blue and the escaped product name. Both colours are written as #AARRGGBB.
    _companion->setText(
        QStringLiteral("<span style=\"color:%1\">%2</span><a href=\"%3\" style=\"color:%4; font-weight:600; "
                       "text-decoration:none\">%5</a>")
            .arg(_theme.textColor.name(QColor::HexArgb), _localizations.thisFeatureRequires().toHtmlEscaped(),
                 companionLink, QColor::fromRgba(colors::brandBlue).name(QColor::HexArgb),
                 companionName.toHtmlEscaped()));
    connect(_companion, &QLabel::linkActivated, this, [this] { _openPelzuCompanion(); });
    layout->addWidget(_companion);

    // Only the completed list gets stretch and fills the page; while scanning, the list keeps its
    // natural height.
    layout->addWidget(_deviceList(state, completed), completed ? 1 : 0);
    // Cleared first so `progress()` returns null for completed views.
    _progress = nullptr;
    if (!completed) {
        _progress = new CircularProgress(QColor::fromRgba(colors::brandBlue));
        layout->addWidget(_progress, 0, Qt::AlignHCenter);
    }
    return view;
}

QWidget *DeviceScan::_deviceList(const ScanNetworkDevicesState &state, bool completed)
{
    // The previous view's part pointers are cleared so the accessors report only parts of the view
    // built now.
    _rows.clear();
    _empty = nullptr;
    _resultsArea = nullptr;
    _refresh = nullptr;

    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const DevicePtr &device : state.devices) {
        // Each row calls `pick` with its device when tapped.
        auto *row = new DeviceOption(cubits(), _analytics, false, false, device,
                                     [this](const DevicePtr &picked) { pick(picked); });
        rows->addWidget(row);
        _rows.append(row);
    }
    if (!completed)
        return list; // shrink-wrapped: the progress indicator follows the last row

    auto *area = new platform::ui::FadingEdgeScrollArea(_theme.cardColor);
    _resultsArea = area;
    // With no devices, the empty list is discarded and a message box takes its place. With
    // devices, a stretch keeps the rows at the top of the scroll area.
    if (state.devices.isEmpty()) {
        delete list;
        // As high as the screen less the panel's head, so it can always be pulled.
        auto *box = new QWidget;
        const QWidget *screen = window();
        // For example, an 800-high window gives a box at least 575 high. Without a window, or with
        // one under 225 high, the minimum is 0.
        box->setMinimumHeight(std::max(0, (screen ? screen->height() : 0) - _style.emptyHeightLess));
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        _empty = new QLabel(_localizations.noDevicesFound());
        _empty->setFont(textFont(14));
        setTextColor(_empty, _theme.textColor);
        boxLayout->addWidget(_empty, 0, Qt::AlignTop | Qt::AlignHCenter);
        boxLayout->addStretch();
        area->setWidget(box);
        box->setAutoFillBackground(false);
    } else {
        rows->addStretch();
        area->setWidget(list);
        list->setAutoFillBackground(false);
    }
    // Pull to refresh is attached to the area and its overscroll whether or not any device was
    // found.
    _refresh = new platform::ui::PullToRefresh(area, area->overscroll());
    connect(_refresh, &platform::ui::PullToRefresh::refreshRequested, this, [this] {
        _analytics.logEvent(refreshEvent);
        // `_refresh` is a QPointer and is null if the control has already been destroyed.
        if (_refresh)
            _refresh->finishRefresh();
        // From the event loop: the new scan's first state replaces this view,
        // which must not go while its gesture is still being handled.
        QMetaObject::invokeMethod(
            this, [this] { _scanCubit->scanForDevices(); }, Qt::QueuedConnection);
    });
    return area;
}

void DeviceScan::pick(const DevicePtr &device)
{
    auto &management = cubits().get<DeviceManagementCubit>();
    // Cancelling comes before the push so the scan stops before the form opens.
    _scanCubit->cancelScanDevices();
    // The folder comes from the top state only when that is a ScanDevicesState; otherwise the
    // device gets no folder.
    std::optional<qint64> groupId;
    if (const auto *scan = management.state().as<ScanDevicesState>())
        groupId = scan->groupId;
    management.push(makeState<AddDeviceState>(device, groupId));
}

void DeviceScan::_openPelzuCompanion()
{
    _analytics.logEvent(companionEvent);
    // The address opened is the website URL with the companion fragment appended, through the
    // provider's URL opener.
    platform::plugins::openLink(cubits().urlOpener(), PelzuWebsiteUrlFactory::url() + companionFragment);
}

} // namespace app
