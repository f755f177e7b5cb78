/*
 * A painted list row for one device: a computer icon with an optional awake-status dot, the name
 * and MAC text, and an optional "more" icon. iconRect, dotRect and moreRect place these pieces and
 * swap sides for right-to-left layouts. Presses are tracked by hand: a left press starts a
 * single-shot long-press timer unless it lands on the more icon. If the timer fires first,
 * longPressed sends a quick wake and the release is ignored; otherwise a release inside the row
 * calls onSelect, or onMore when both press and release were on the more icon. Colours come from
 * ThemeCubit, and the dot follows the device's awake-status stream.
 */
#include "widgets/device-option.widget.h"

#include "cubit/device_commands_cubit/device_commands_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "main/cubit-provider.h"
#include "platform/bloc/Bloc.h"
#include "platform/coro/StartDetached.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/haptics/Haptics.h"
#include "widgets/app-fonts.h"
#include "widgets/material-icons.h"

#include <QFontMetricsF>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcDeviceOption, "pelzu.widgets.device-option")

namespace app {

DeviceOption::DeviceOption(CubitProvider &cubits, platform::plugins::Analytics &analytics, bool showAwakeStatus,
                           bool showMoreButton, DevicePtr device, DeviceCallback onSelect, DeviceCallback onMore,
                           QWidget *parent, const DeviceOptionStyle &style)
    : QWidget(parent)
    , _cubits(cubits)
    , _analytics(analytics)
    , _showAwakeStatus(showAwakeStatus)
    , _showMoreButton(showMoreButton)
    , _onSelect(std::move(onSelect))
    , _onMore(std::move(onMore))
    , _style(style)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Fires once per press, after the style's long-press interval.
    _longPress.setSingleShot(true);
    _longPress.setInterval(style.longPress);
    connect(&_longPress, &QTimer::timeout, this, [this] { longPressed(); });
    // A theme change stores the theme and repaints the whole row.
    platform::bloc::builder(cubits.get<ThemeCubit>(), this, [this](const ThemeState &state) {
        _theme = state.theme;
        update();
    });
    setDevice(std::move(device));
}

DeviceOption::~DeviceOption() = default;

void DeviceOption::setDevice(DevicePtr device)
{
    // The same device keeps its current subscription.
    if (device == _device)
        return;
    // Cancelled first so the previous device's status cannot overwrite this one's.
    _statusSubscription.cancel();
    _device = std::move(device);
    // Shows not awake until the new device's stream reports a status.
    _status = DeviceAwakeStatusEnum::NOT_AWAKE;
    if (_device && _showAwakeStatus) {
        // Only the dot changes with the status.
        _statusSubscription = _device->awakeStatus().listen([this](const DeviceAwakeStatus &status) {
            _status = status.status;
            // Grown by one pixel on each side so the dot's antialiased edge is repainted too.
            update(dotRect().toAlignedRect().adjusted(-1, -1, 1, 1));
        });
    }
    update();
}

QColor DeviceOption::statusColor(DeviceAwakeStatusEnum status, const DeviceOptionStyle &style)
{
    switch (status) {
    case DeviceAwakeStatusEnum::PENDING:
        return style.pendingColor;
    case DeviceAwakeStatusEnum::AWAKE:
        return style.awakeColor;
    case DeviceAwakeStatusEnum::NOT_AWAKE:
        return style.notAwakeColor;
    }
    // Reached only by a value outside the three listed cases.
    return style.notAwakeColor;
}

qreal DeviceOption::contentHeight() const
{
    const qreal texts =
        QFontMetricsF(textFont(_style.nameFontSize)).height() + QFontMetricsF(textFont(_style.macFontSize)).height();
    // The tallest of the icon, the two stacked text lines and the more icon, which counts as 0
    // when hidden.
    return std::max({_style.iconSize, texts, _showMoreButton ? _style.moreIconSize : 0.0});
}

QSize DeviceOption::sizeHint() const
{
    const int height = int(std::ceil(contentHeight())) + _style.padding.top() + _style.padding.bottom();
    // Width is at least 300 or the style minimum; height is the content plus vertical padding, at
    // least the style minimum.
    return QSize(std::max(_style.minimumSize.width(), 300), std::max(height, _style.minimumSize.height()));
}

QSize DeviceOption::minimumSizeHint() const
{
    // Lets layouts narrow the row to the style's minimum width, but never shorter than its hint.
    return QSize(_style.minimumSize.width(), sizeHint().height());
}

QRectF DeviceOption::iconRect() const
{
    const QRectF content = QRectF(rect()).marginsRemoved(QMarginsF(_style.padding));
    // The icon sits at the leading edge, left in left-to-right and right in right-to-left, and is
    // centred vertically.
    const qreal x = layoutDirection() == Qt::RightToLeft ? content.right() - _style.iconSize : content.left();
    return QRectF(x, content.center().y() - _style.iconSize / 2, _style.iconSize, _style.iconSize);
}

QRectF DeviceOption::dotRect() const
{
    const QRectF icon = iconRect();
    // The dot sits on the icon's bottom edge, dotRightOffset in from its right side.
    return QRectF(icon.right() - _style.dotRightOffset - _style.dotSize, icon.bottom() - _style.dotSize, _style.dotSize,
                  _style.dotSize);
}

QRectF DeviceOption::moreRect() const
{
    if (!_showMoreButton)
        return {};
    const QRectF content = QRectF(rect()).marginsRemoved(QMarginsF(_style.padding));
    // The more icon sits at the trailing edge, opposite the device icon.
    const qreal x = layoutDirection() == Qt::RightToLeft ? content.left() : content.right() - _style.moreIconSize;
    return QRectF(x, content.center().y() - _style.moreIconSize / 2, _style.moreIconSize, _style.moreIconSize);
}

void DeviceOption::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), _theme.cardColor);
    // A press on the more icon does not darken the row.
    if (_pressed && !_pressOnMore) {
        QColor overlay = _theme.textColor;
        overlay.setAlphaF(float(_style.pressedOverlayOpacity));
        painter.fillRect(rect(), overlay);
    }
    if (!_device)
        return;
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF icon = iconRect();
    paintMaterialIcon(painter, icon, icons::computer, _theme.textColor);
    if (_showAwakeStatus) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(statusColor(_status, _style));
        painter.drawEllipse(dotRect());
    }

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF content = QRectF(rect()).marginsRemoved(QMarginsF(_style.padding));
    const QRectF more = moreRect();
    QRectF texts = content;
    // The text area runs from the gap beside the icon up to the more icon, if it is shown.
    if (rtl) {
        texts.setRight(icon.left() - _style.gap);
        if (!more.isEmpty())
            texts.setLeft(more.right());
    } else {
        texts.setLeft(icon.right() + _style.gap);
        if (!more.isEmpty())
            texts.setRight(more.left());
    }

    const QFont nameFont = textFont(_style.nameFontSize);
    const QFont macFont = textFont(_style.macFontSize);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF macMetrics(macFont);
    // Centres the two lines together within the content height.
    const qreal top = content.center().y() - (nameMetrics.height() + macMetrics.height()) / 2;
    const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;

    painter.setFont(nameFont);
    painter.setPen(_theme.textColor);
    const QRectF nameBox(texts.left(), top, texts.width(), nameMetrics.height());
    // The max with 0 keeps the elide width from going negative when the row is narrower than the
    // icon and more icon together.
    painter.drawText(nameBox, align | Qt::TextSingleLine,
                     nameMetrics.elidedText(_device->name(), Qt::ElideRight, std::max<qreal>(0, nameBox.width())));

    // The MAC text is never cut.
    painter.setFont(macFont);
    painter.setPen(_theme.secondaryTextColor);
    // The box is at least as wide as the MAC text, even when that runs past the text area.
    const QRectF macBox(texts.left(), nameBox.bottom(),
                        std::max(texts.width(), macMetrics.horizontalAdvance(_device->macAddress().id)),
                        macMetrics.height());
    painter.drawText(macBox, align | Qt::TextSingleLine, _device->macAddress().id);

    if (!more.isEmpty())
        paintMaterialIcon(painter, more, icons::moreHorizontal, _theme.textColor);
}

void DeviceOption::mousePressEvent(QMouseEvent *event)
{
    // Other buttons go to the base handler and are not tracked.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    _pressed = true;
    _longPressFired = false;
    // Where the press started decides what the release does.
    _pressOnMore = moreRect().contains(event->position());
    // A press on the more icon never starts a quick wake.
    if (!_pressOnMore)
        _longPress.start();
    update();
}

void DeviceOption::mouseReleaseEvent(QMouseEvent *event)
{
    // A release with no tracked press, such as after a long press cleared _pressed, goes to the
    // base handler.
    if (event->button() != Qt::LeftButton || !_pressed)
        return QWidget::mouseReleaseEvent(event);
    _pressed = false;
    _longPress.stop();
    update();
    // A release away from the row (or one sent to cancel the press) is no tap.
    if (_longPressFired || !rect().contains(event->position().toPoint()) || !_device)
        return;
    // Copied: a callback may rebuild the list and reuse or delete this row.
    const DevicePtr device = _device;
    if (_pressOnMore) {
        // onMore runs only if the release is also on the more icon.
        if (moreRect().contains(event->position()) && _onMore)
            _onMore(device);
        return;
    }
    // Analytics and the haptic click apply only to selecting the device.
    _analytics.logEvent(QStringLiteral("select_device"));
    _cubits.haptics().selectionClick();
    if (_onSelect)
        _onSelect(device);
}

void DeviceOption::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The rects swap sides with the direction, so the row must repaint.
    if (event->type() == QEvent::LayoutDirectionChange)
        update();
}

void DeviceOption::longPressed()
{
    // The timer can fire after the press ended or the device was cleared.
    if (!_pressed || !_device)
        return;
    _longPressFired = true;
    auto &commands = _cubits.get<DeviceCommandsCubit>();
    _cubits.haptics().heavyImpact();
    _analytics.logEvent(QStringLiteral("quick_wake_device"));
    // Reports its outcome through the commands cubit's state.
    platform::coro::startDetached(commands.wakeUpDevice(_device), this, lcDeviceOption);
    // Clearing the press removes the overlay and sends the coming release to the base handler, so
    // it is not also taken as a tap.
    _pressed = false;
    update();
}

} // namespace app
