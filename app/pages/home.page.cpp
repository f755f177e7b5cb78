/*
 * Builds the home screen in two layers. HomeContent places the header, the selected-device cards
 * and a cross-faded details area by hand, in a centred column. It computes every rect in place(),
 * so heightForWidth, sizeHint and relayout always agree. It swaps the details page when
 * DeviceCubit goes between having and not having a selected device. HomePage puts that content in
 * a fading-edge scroll area inside a sliding panel's body, adds the footer, the three overlays and
 * the snack-bar presenter as children in stacking order, and reacts to the theme, device and alert
 * cubits. It keeps the panel's mask in step with the panel's position so the footer stays
 * tappable.
 */
#include "pages/home.page.h"

#include "constants/app-colors.h"
#include "constants/app-theme.h"
#include "cubit/alert_cubit/alert_cubit.h"
#include "cubit/device_cubit/device_cubit.h"
#include "cubit/device_management_cubit/device_management_cubit.h"
#include "cubit/slide_up_panel_cubit/slide_up_panel_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "cubit/uri_scheme_cubit/uri_scheme_cubit.h"
#include "lang/app-localizations.h"
#include "main/cubit-provider.h"
#include "pages/device-panel.helper.h"
#include "platform/bloc/Bloc.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/ui/CrossFadeSwitcher.h"
#include "platform/ui/FadingEdgeScrollArea.h"
#include "platform/ui/FadingEdges.h"
#include "platform/ui/SlidingPanel.h"
#include "platform/ui/SlidingPanelController.h"
#include "platform/ui/SnackBarPresenter.h"
#include "widgets/app-menu.widget.h"
#include "widgets/card-pieces.widget.h"
#include "widgets/device-network-info.widget.h"
#include "widgets/footer.widget.h"
#include "widgets/header.widget.h"
#include "widgets/onboarding-menu.widget.h"
#include "widgets/privacy-policy-menu.widget.h"
#include "widgets/selected-device-actions.widget.h"
#include "widgets/selected-device.widget.h"
#include "widgets/slide-up-panel.helper.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace app {

namespace {

// Page keys handed to the CrossFadeSwitcher with each details page, so it can tell the device and
// no-device pages apart.
const QString noDeviceKind = QStringLiteral("no-device");
const QString deviceKind = QStringLiteral("device");
constexpr std::chrono::milliseconds alertDuration{4000};

// Height a widget asks for at `width`: its height-for-width when it has one, else its size hint's
// height. Null gives 0, and a negative answer is clamped to 0; an empty QWidget's invalid hint of
// -1 becomes 0.
int heightOf(const QWidget *widget, int width)
{
    if (!widget)
        return 0;
    return std::max(0, widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height());
}

} // namespace

HomeContent::HomeContent(CubitProvider &cubits, const AppLocalizations &localizations,
                         std::shared_ptr<AnyAddressResolver> resolver, platform::plugins::Analytics &analytics,
                         QWidget *parent, const HomeStyle &style)
    : QWidget(parent)
    , _cubits(cubits)
    , _localizations(localizations)
    , _resolver(std::move(resolver))
    , _analytics(analytics)
    , _style(style)
    , _header(new Header(cubits, analytics, this))
    , _selected(new SelectedDevice(cubits, localizations, analytics, this))
    , _details(new platform::ui::CrossFadeSwitcher(this))
{
    // Height depends on width, so the scroll area asks heightForWidth rather than relying on a
    // fixed hint.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The column lies over the header's lower band.
    _header->lower();
    // Only whether a device is selected matters here; the first call finds _detailsShown false, so
    // that page jumps in rather than fading.
    platform::bloc::builder(_cubits.get<DeviceCubit>(), this,
                            [this](const DeviceState &state) { showDetails(state.selectedDevice != nullptr); });
}

HomeContent::~HomeContent() = default;

void HomeContent::showDetails(bool withDevice)
{
    // Rebuilds only when selection flips between some device and none; moving from one selected
    // device to another keeps the current page.
    if (_detailsShown && withDevice == _withDevice)
        return;
    // Appearing or leaving cross-fades; what was there at start-up does not.
    const auto motion = _detailsShown ? platform::ui::Motion::Animate : platform::ui::Motion::Jump;
    _detailsShown = true;
    _withDevice = withDevice;
    // The no-device page is an empty fixed-size widget, so heightOf gives it 0 and the column ends
    // right under the selected cards.
    QWidget *page = withDevice ? makeDeviceDetails() : new QWidget;
    if (!withDevice)
        page->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _details->setPage(page, withDevice ? deviceKind : noDeviceKind, motion);
    // updateGeometry tells the scroll area that heightForWidth changed; relayout moves the
    // children now, because this widget's own size may stay the same and then no resize event
    // would follow.
    updateGeometry();
    relayout();
}

QWidget *HomeContent::makeDeviceDetails()
{
    // A fresh column is built each time a device becomes selected; the QPointer members turn null
    // if that page is destroyed.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _actions = new SelectedDeviceActions(_cubits, _localizations, _analytics);
    _networkTitle = new TextLine(_style.networkTitleSize);
    _networkTitle->setText(_localizations.networkInformation());
    _networkInfo = new DeviceNetworkInfo(_cubits, _localizations, _resolver);
    column->addSpacing(_style.actionsTop);
    column->addWidget(_actions);
    column->addSpacing(_style.networkTitleGap);
    column->addWidget(_networkTitle);
    column->addSpacing(_style.networkCardGap);
    column->addWidget(_networkInfo);
    // The stretch keeps the pieces top-aligned when the page is given more height than it needs.
    column->addStretch(1);
    TextLine *title = _networkTitle;
    platform::bloc::builder(_cubits.get<ThemeCubit>(), title,
                            [title](const ThemeState &state) { title->setColor(state.theme.textColor); });
    return page;
}

// Everything stacks down from the header's headerHeight(), so the column overlaps whatever the
// header paints below that line. At width 800 the column is 600 wide at x 100, and the inner width
// is 540 at x 130. At width 400 the column starts at x 0 with an inner width of 340. The height is
// the larger of the stacked bottom and the header's painted height, so a short column never clips
// the header.
HomeContent::Placement HomeContent::place(int width) const
{
    Placement p;
    const int columnWidth = std::min(width, _style.contentMaxWidth);
    p.column = QRect((width - columnWidth) / 2, _header->headerHeight(), columnWidth, 0);
    const int inner = std::max(0, columnWidth - _style.paddingLeft - _style.paddingRight);
    int y = p.column.top() + _style.paddingTop;
    p.selected = QRect(p.column.left() + _style.paddingLeft, y, inner, _selected->sizeHint().height());
    // QRect::bottom() is top + height - 1, hence the +1 to start right below the cards.
    y = p.selected.bottom() + 1;
    p.details = QRect(p.selected.left(), y, inner, heightOf(_details->page(), inner));
    y += p.details.height() + _style.paddingBottom;
    // setBottom(y - 1) keeps the column's height equal to y minus its top, matching the
    // bottom()/+1 convention above.
    p.column.setBottom(y - 1);
    p.height = std::max(y, _header->paintedHeight());
    return p;
}

QRect HomeContent::columnRect() const
{
    return place(width()).column;
}

int HomeContent::heightForWidth(int width) const
{
    return place(width).height;
}

QSize HomeContent::sizeHint() const
{
    // The hint uses the column's maximum width; a negative configured width is clamped to 0.
    const int width = std::max(_style.contentMaxWidth, 0);
    return {width, heightForWidth(width)};
}

bool HomeContent::event(QEvent *event)
{
    // With no layout installed, a child's updateGeometry posts LayoutRequest here, for example
    // when the cards or the details page change their hints. Re-placing on it keeps the rects and
    // the scroll area's height current.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        relayout();
    }
    return QWidget::event(event);
}

void HomeContent::resizeEvent(QResizeEvent *)
{
    relayout();
}

void HomeContent::relayout()
{
    const Placement p = place(width());
    // The header spans the full width rather than the column and gets its painted height, which
    // place() treats as at least the page height.
    _header->setGeometry(0, 0, width(), _header->paintedHeight());
    _selected->setGeometry(p.selected);
    _details->setGeometry(p.details);
}

HomePage::HomePage(CubitProvider &cubits, const AppLocalizations &localizations,
                   std::shared_ptr<AnyAddressResolver> resolver, QWidget *parent, const HomeStyle &style)
    : QWidget(parent)
    , _cubits(cubits)
    , _analytics(cubits.analytics())
{
    // Made with the screen, so links start being handled.
    _cubits.get<UriSchemeCubit>();

    _footer = new Footer(cubits, localizations, _analytics, this);

    // The bottom margin equals the footer's height, so the scroll content ends above the footer
    // that lies over the page's lower edge.
    _body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(_body);
    bodyLayout->setContentsMargins(0, 0, 0, Footer::totalHeight());
    _scroll = new platform::ui::FadingEdgeScrollArea(QColor(Qt::transparent));
    // Stops exactly at the top, bounces at the bottom.
    _scroll->setOverscrollEdges(false, true);
    // Made without a parent; setWidget reparents it into the scroll area.
    _content = new HomeContent(cubits, localizations, std::move(resolver), _analytics, nullptr, style);
    _scroll->setWidget(_content);
    // The page's background shows through (the scroll area would fill it), and
    // like a phone's the view scrolls without a bar beside it.
    _content->setAutoFillBackground(false);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bodyLayout->addWidget(_scroll);

    // Created after the footer, so as a later sibling the panel stacks above it, which is why
    // keepFooterReachable masks it.
    _panel = new platform::ui::SlidingPanel(this);
    _panel->setBody(_body);
    // The device panel: its pages as content, opened and closed by SlideUpPanelCubit.
    attachDevicePanel(*_panel, _cubits, localizations, _analytics);
    connect(_panel->controller(), &platform::ui::SlidingPanelController::positionChanged, this,
            &HomePage::keepFooterReachable);

    // Full-screen overlays above the panel, in this order, so the onboarding
    // covers the first run's consent sheet and the consent sheet opens over the
    // menu. Each follows its own cubit.
    _appMenu =
        new AppMenu(cubits, localizations, CubitProvider::required(cubits.plugins().storeReview, "store review"), this);
    _privacyPolicyMenu = new PrivacyPolicyMenu(cubits, localizations, this);
    _onboardingMenu = new OnboardingMenu(
        cubits, localizations, [&cubits] { cubits.requestLocalNetworkPermission(); }, this);

    // Above everything: an import's outcome shows over the open menu.
    _snackBars = new platform::ui::SnackBarPresenter(this);

    namespace bloc = platform::bloc;
    // The colour is stored for paintEvent, and the fading edges get the same colour so they fade
    // into the page background.
    bloc::builder(_cubits.get<ThemeCubit>(), this, [this](const ThemeState &state) {
        _background = state.theme.backgroundColor;
        _scroll->fadingEdges()->setBackground(_background, platform::ui::Motion::Jump);
        update();
    });
    // Any new device state scrolls the content back to the top.
    bloc::listener(_cubits.get<DeviceCubit>(), this,
                   [this](const DeviceState &) { _scroll->verticalScrollBar()->setValue(0); });
    bloc::listener(_cubits.get<AlertCubit>(), this, [this](const platform::bloc::StatePtr<AlertState> &state) {
        // Alert states without a message show nothing.
        if (!state->message)
            return;
        // ErrorAlertState gets the red background and any other alert the grey one. onClose is
        // passed on for when the snack bar closes.
        const bool error = state.is<ErrorAlertState>();
        _snackBars->show(platform::ui::SnackBar{
            .text = *state->message,
            .background = QColor::fromRgba(error ? colors::errorRed : colors::snackBarGrey),
            .duration = alertDuration,
            .onClosed = state->onClose,
        });
    });
    // Places the footer and panel at the initial size; resizeEvent repeats it on each resize.
    relayout();
}

HomePage::~HomePage() = default;

void HomePage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), _background);
}

void HomePage::resizeEvent(QResizeEvent *)
{
    relayout();
}

void HomePage::relayout()
{
    const int footerHeight = _footer->sizeHint().height();
    _footer->setGeometry(0, height() - footerHeight, width(), footerHeight);
    // The panel covers the whole page, footer included.
    _panel->setGeometry(rect());
    keepFooterReachable();
}

void HomePage::keepFooterReachable()
{
    // The panel lies over the whole screen; while it is closed the footer
    // below it must still take taps, so the panel leaves the footer's strip alone.
    if (_panel->controller()->position() <= 0)
        _panel->setMask(QRegion(rect()) - QRegion(_footer->geometry()));
    else
        _panel->clearMask();
}

} // namespace app
