/*
 * Shows two equal cards side by side. The device card names the selected device, opens the
 * slide-up panel on a tap, and moves the selection on a horizontal fling. The status card shows
 * the device's awake status as text and as a pill, refreshes it on a tap, and shows a help link to
 * the troubleshooting page only while the device is not awake. DeviceSwipeCard turns a left-button
 * press that travels sideways past the drag slop into a swipe, so the tap no longer counts, and
 * reports the release velocity, or none below the fling threshold. SelectedDevice follows
 * DeviceCubit and listens to the selected device's awake-status stream, subscribing again only
 * when the selection changes.
 */
#include "widgets/selected-device.widget.h"

#include "constants/app-colors.h"
#include "constants/app-theme.h"
#include "cubit/device_cubit/device_cubit.h"
#include "cubit/slide_up_panel_cubit/slide_up_panel_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "factories/pelzu-website-url.factory.h"
#include "lang/app-localizations.h"
#include "main/cubit-provider.h"
#include "platform/bloc/Bloc.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/haptics/Haptics.h"
#include "platform/plugins/url_opener/UrlOpener.h"
#include "widgets/material-icons.h"
#include "widgets/status-pill.widget.h"

#include <QBoxLayout>
#include <QMouseEvent>

#include <cmath>

namespace app {

namespace {

const QString refreshAwakeStatusEvent = QStringLiteral("refresh_awake_status");
const QString openTroubleshootingEvent = QStringLiteral("open_troubleshooting");
const QString troubleshootingFragment = QStringLiteral("#troubleshooting");

// The card's own content margins with no spacing; gaps are added explicitly by the callers.
QVBoxLayout *cardColumn(RaisedCard *card)
{
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(card->contentMargins());
    column->setSpacing(0);
    return column;
}

// A parentless layout; whoever adds it to another layout takes ownership.
QVBoxLayout *textColumn(TextLine *title, TextLine *value)
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(title);
    column->addWidget(value);
    return column;
}

} // namespace

DeviceSwipeCard::DeviceSwipeCard(const SelectedDeviceStyle &style, QWidget *parent)
    : RaisedCard(parent)
    , _style(style)
{
}

void DeviceSwipeCard::mousePressEvent(QMouseEvent *event)
{
    // Every press clears the gesture, so a press with another button stops tracking. Only a left
    // press starts tracking, and it seeds the velocity with the press point.
    _dragging = false;
    _pressAt.reset();
    if (event->button() == Qt::LeftButton) {
        _pressAt = event->globalPosition();
        _velocity.reset();
        _velocity.add(event->globalPosition(), event->timestamp());
    }
    RaisedCard::mousePressEvent(event);
}

void DeviceSwipeCard::mouseMoveEvent(QMouseEvent *event)
{
    if (_pressAt) {
        _velocity.add(event->globalPosition(), event->timestamp());
        const QPointF moved = event->globalPosition() - *_pressAt;
        // A swipe starts only when the horizontal travel is past dragSlop and at least the
        // vertical travel. With a slop of 8, a move of (10, 6) starts one and (10, 12) does not.
        if (!_dragging && std::abs(moved.x()) > _style.dragSlop && std::abs(moved.x()) >= std::abs(moved.y())) {
            // From here on it is a swipe: the press no longer counts as a tap.
            _dragging = true;
            setDown(false);
        }
    }
    // While swiping, moves are accepted here and never reach the base button.
    if (_dragging) {
        event->accept();
        return;
    }
    RaisedCard::mouseMoveEvent(event);
}

void DeviceSwipeCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A swipe's release is consumed without calling the base class, so no clicked is emitted. The
    // release point is added before the velocity is read.
    if (_dragging && event->button() == Qt::LeftButton) {
        _velocity.add(event->globalPosition(), event->timestamp());
        _dragging = false;
        _pressAt.reset();
        const qreal velocity = _velocity.velocity().x();
        event->accept();
        // The sign is kept: positive means the finger moved right. Anything slower than
        // minFlingVelocity is reported as no fling.
        Q_EMIT horizontalDragEnded(std::abs(velocity) < _style.minFlingVelocity ? std::nullopt
                                                                                : std::optional<qreal>(velocity));
        return;
    }
    // A plain press ends here and goes to the base class, which decides whether it is a click.
    _pressAt.reset();
    RaisedCard::mouseReleaseEvent(event);
}

SelectedDevice::SelectedDevice(CubitProvider &cubits, const AppLocalizations &localizations,
                               platform::plugins::Analytics &analytics, QWidget *parent,
                               const SelectedDeviceStyle &style)
    : QWidget(parent)
    , _cubits(cubits)
    , _localizations(localizations)
    , _analytics(analytics)
    , _style(style)
{
    _deviceCard = new DeviceSwipeCard(_style, this);
    _deviceIcon = new IconView(icons::computer, _style.iconSize);
    _moreIcon = new IconView(icons::moreHorizontal, _style.iconSize);
    _deviceTitle = new TextLine(_style.titleSize);
    _deviceTitle->setText(_localizations.selectedDeviceTitle());
    _deviceName = new TextLine(_style.valueSize);
    {
        auto *column = cardColumn(_deviceCard);
        auto *icons = new QHBoxLayout;
        icons->setSpacing(int(_style.gap));
        icons->addWidget(_deviceIcon);
        icons->addStretch(1);
        icons->addWidget(_moreIcon);
        column->addLayout(icons);
        column->addSpacing(int(_style.gap));
        column->addLayout(textColumn(_deviceTitle, _deviceName));
    }

    _statusCard = new RaisedCard(this);
    _statusIcon = new IconView(icons::networkStatus, _style.iconSize);
    _pill = new StatusPill(icons::timeout, QString(), QColor());
    _statusTitle = new TextLine(_style.titleSize);
    _statusTitle->setText(_localizations.awakeStatusLabel());
    _statusText = new TextLine(_style.valueSize);
    _help = new LinkIcon(icons::help, _style.helpIconSize);
    {
        auto *column = cardColumn(_statusCard);
        auto *icons = new QHBoxLayout;
        icons->setSpacing(int(_style.gap));
        icons->addWidget(_statusIcon);
        icons->addStretch(1);
        icons->addWidget(_pill);
        column->addLayout(icons);
        column->addSpacing(int(_style.gap));
        auto *texts = new QHBoxLayout;
        texts->setSpacing(0);
        texts->addLayout(textColumn(_statusTitle, _statusText), 1);
        texts->addWidget(_help);
        column->addLayout(texts);
    }

    // Two equal halves whatever their contents ask for: what does not fit is
    // elided inside its card instead of widening it.
    for (RaisedCard *card : {static_cast<RaisedCard *>(_deviceCard), _statusCard}) {
        QSizePolicy policy = card->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        card->setSizePolicy(policy);
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(_style.gap));
    // Equal stretch plus the Ignored policy gives each card half the row. AlignTop keeps each card
    // at its own height instead of stretching it to the row.
    row->addWidget(_deviceCard, 1, Qt::AlignTop);
    row->addWidget(_statusCard, 1, Qt::AlignTop);

    connect(_deviceCard, &QAbstractButton::clicked, this, &SelectedDevice::openPanel);
    connect(_deviceCard, &DeviceSwipeCard::horizontalDragEnded, this, &SelectedDevice::onHorizontalDragEnd);
    connect(_statusCard, &QAbstractButton::clicked, this, &SelectedDevice::refreshAwakeStatus);
    connect(_help, &QAbstractButton::clicked, this, &SelectedDevice::openTroubleshooting);

    namespace bloc = platform::bloc;
    bloc::builder(_cubits.get<ThemeCubit>(), this, [this](const ThemeState &state) { applyTheme(state.theme); });
    // Runs for every DeviceState; showSelection itself skips the work when the selection has not
    // changed.
    bloc::builder(_cubits.get<DeviceCubit>(), this,
                  [this](const DeviceState &state) { showSelection(state.selectedDevice); });
}

SelectedDevice::~SelectedDevice() = default;

QString SelectedDevice::awakeStatus(const AppLocalizations &localizations, const DeviceAwakeStatus &status)
{
    switch (status.status) {
    case DeviceAwakeStatusEnum::PENDING:
        return localizations.statusPending();
    case DeviceAwakeStatusEnum::AWAKE:
        return localizations.statusAwake();
    case DeviceAwakeStatusEnum::NOT_AWAKE:
        return localizations.statusNotAwake();
    }
    // Only reached for a value outside the three cases, which then reads as not awake.
    return localizations.statusNotAwake();
}

PillLook SelectedDevice::pillFor(const AppLocalizations &localizations, const DeviceAwakeStatus &status)
{
    switch (status.status) {
    case DeviceAwakeStatusEnum::PENDING:
        return {icons::pending, localizations.pingPending(), QColor::fromRgba(colors::pendingAmber)};
    case DeviceAwakeStatusEnum::AWAKE:
        // "ms" is the same in every language.
        return {icons::check, QString::number(status.latency.value_or(0)) + QStringLiteral("ms"),
                QColor::fromRgba(colors::successGreen)};
    case DeviceAwakeStatusEnum::NOT_AWAKE:
        break;
    }
    // Used for NOT_AWAKE and for any value outside the switch.
    return {icons::timeout, localizations.pingTimeout(), QColor::fromRgba(colors::errorRed)};
}

void SelectedDevice::onHorizontalDragEnd(std::optional<qreal> velocity)
{
    // No fling, or an exact zero, leaves the selection unchanged.
    if (!velocity || *velocity == 0)
        return;
    DeviceCubit &devices = _cubits.get<DeviceCubit>();
    // A rightward fling goes to the previous device and a leftward one to the next.
    if (*velocity > 0)
        devices.selectPreviousDevice();
    else
        devices.selectNextDevice();
}

void SelectedDevice::applyTheme(const AppTheme &theme)
{
    const QColor shade = theme.textColor;
    _deviceCard->setColors(theme.cardColor, shade);
    _statusCard->setColors(theme.cardColor, shade);
    for (IconView *icon : {_deviceIcon, _moreIcon, _statusIcon})
        icon->setColor(theme.textColor);
    for (TextLine *title : {_deviceTitle, _statusTitle})
        title->setColor(theme.secondaryTextColor);
    for (TextLine *value : {_deviceName, _statusText})
        value->setColor(theme.textColor);
    static_cast<LinkIcon *>(_help)->setColor(theme.textColor);
}

void SelectedDevice::showSelection(const DevicePtr &device)
{
    _deviceName->setText(device ? device->name() : _localizations.noDeviceSelected());
    // Same means the selection is still absent, or the weakly held device still resolves to this
    // one. The first call never counts as same because _statusShown starts false, so even an empty
    // selection is shown once.
    const bool same = _followsDevice == bool(device) && (!device || _followed.lock() == device);
    if (same && _statusShown)
        return;
    _statusShown = true;
    // Follow the newly selected device's stream, which gives its latest status first.
    _statusSubscription.cancel();
    // Held weakly. If the followed device goes away, lock() no longer matches and the next call
    // subscribes again.
    _followed = device;
    _followsDevice = bool(device);
    if (!device) {
        showStatus(DeviceAwakeStatus{});
        return;
    }
    // The stream delivers its latest status first, so the card updates right away. The
    // subscription lives in a member and is cancelled above whenever the selection changes.
    _statusSubscription = device->awakeStatus().listen([this](const DeviceAwakeStatus &status) { showStatus(status); });
}

void SelectedDevice::showStatus(const DeviceAwakeStatus &status)
{
    _status = status;
    _statusText->setText(awakeStatus(_localizations, status));
    const PillLook look = pillFor(_localizations, status);
    _pill->setPill(look.icon, look.label, look.color);
    // The help link appears only while the device is not awake.
    _help->setVisible(status.status == DeviceAwakeStatusEnum::NOT_AWAKE);
}

void SelectedDevice::openPanel()
{
    _cubits.haptics().selectionClick();
    _cubits.get<SlideUpPanelCubit>().setIsOpen(true);
}

void SelectedDevice::refreshAwakeStatus()
{
    _analytics.logEvent(refreshAwakeStatusEvent);
    _cubits.haptics().selectionClick();
    // Reads the selection from the cubit at tap time. With none selected, nothing is refreshed,
    // but the event and the click still happen.
    if (const DevicePtr &device = _cubits.get<DeviceCubit>().state().selectedDevice)
        device->updateAwakeStatus();
}

void SelectedDevice::openTroubleshooting()
{
    _analytics.logEvent(openTroubleshootingEvent);
    // The website's base URL with the troubleshooting fragment appended.
    platform::plugins::openLink(_cubits.urlOpener(), PelzuWebsiteUrlFactory::url() + troubleshootingFragment);
}

} // namespace app
