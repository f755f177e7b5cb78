/*
 * The root screen, whose stacked layout switches between an empty-state page and a scroll area of
 * DeviceRow buttons. The rows are rebuilt from the connection's devices on each devicesChanged.
 * Each row paints its own background and name, and below the name either the MAC text or a
 * StatusPill child widget. The pill is placed again on every resize and status change. A click on
 * a row emits deviceChosen with that row's device, and the device list is requested from the phone
 * on the first show only.
 */
#include "watch/DeviceListView.h"

#include "watch/PhoneConnection.h"
#include "watch/StatusPill.h"
#include "watch/WatchImages.h"
#include "watch/WatchPalette.h"
#include "watch/WatchStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace watch {

namespace {
constexpr qreal rowPaddingX = 10;
constexpr qreal rowPaddingY = 6 + 4; // the list's own inset plus the row's 6 above and below
constexpr qreal lineSpacing = 4;
constexpr qreal namePoints = 15;
constexpr qreal macPoints = 11;
} // namespace

// The pill is a child of the row, so it is laid out by placePill rather than by a layout.
DeviceRow::DeviceRow(const WatchDevice &device, PhoneConnection &connection, const WatchTexts &texts, QWidget *parent)
    : QAbstractButton(parent)
    , _device(device)
    , _connection(connection)
    , _pill(new StatusPill(texts, false, this))
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(device.name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&_connection, &PhoneConnection::awakeStatusChanged, this, &DeviceRow::refresh);
    refresh();
}

StatusPill *DeviceRow::statusPill() const
{
    // isVisibleTo(this) checks the pill's own visibility flag relative to the row, so the answer
    // holds even while the row itself is not shown.
    return _pill->isVisibleTo(this) ? _pill : nullptr;
}

QSize DeviceRow::sizeHint() const
{
    const QFontMetricsF name(WatchStyle::font(namePoints, QFont::DemiBold));
    const QFontMetricsF mac(WatchStyle::monospacedDigits(macPoints));
    // The second line takes the taller of the MAC text and the pill, whichever of the two is
    // shown.
    const qreal second = std::max(mac.height(), qreal(_pill->sizeHint().height()));
    // The 120-point width is only a hint; the expanding policy lets the list stretch the row.
    return QSizeF(WatchStyle::px(120),
                  name.height() + WatchStyle::px(lineSpacing) + second + WatchStyle::px(rowPaddingY * 2))
        .toSize();
}

void DeviceRow::refresh()
{
    const std::optional<bool> awake = _connection.awakeStatus(_device.id);
    _pill->setVisible(awake.has_value());
    if (awake)
        _pill->setAwake(*awake);
    // The row keeps its size when only the word changes, so no resize places the pill again.
    placePill();
    // Makes the layout ask sizeHint again, which includes the pill's height.
    updateGeometry();
    update();
}

void DeviceRow::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    placePill();
}

void DeviceRow::placePill()
{
    const QFontMetricsF name(WatchStyle::font(namePoints, QFont::DemiBold));
    const QSize pill = _pill->sizeHint();
    // The width between the two side paddings; a pill wider than that is cut to it.
    const int available = width() - qRound(WatchStyle::px(rowPaddingX * 2));
    // The top is padding plus the name line plus the line spacing, the same line where paintEvent
    // draws the MAC text.
    _pill->setGeometry(qRound(WatchStyle::px(rowPaddingX)),
                       qRound(WatchStyle::px(rowPaddingY) + name.height() + WatchStyle::px(lineSpacing)),
                       std::min(pill.width(), available), pill.height());
}

void DeviceRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A pressed row draws in the outline colour as press feedback.
    painter.setBrush(isDown() ? WatchPalette::outline() : WatchPalette::surface());
    const qreal radiusPx = WatchStyle::px(radius);
    painter.drawRoundedRect(QRectF(rect()), radiusPx, radiusPx);

    const qreal left = WatchStyle::px(rowPaddingX);
    const qreal width = this->width() - 2 * left;
    const QFont nameFont = WatchStyle::font(namePoints, QFont::DemiBold);
    const QFontMetricsF name(nameFont);
    painter.setFont(nameFont);
    painter.setPen(WatchPalette::primaryText());
    const QRectF nameRect(left, WatchStyle::px(rowPaddingY), width, name.height());
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name.elidedText(_device.name, Qt::ElideRight, width));

    // awakeStatus is an optional, so this returns whenever any status is known, an asleep device
    // (false) included, leaving that line to the pill.
    if (_connection.awakeStatus(_device.id))
        return; // the pill shows instead of the MAC text
    const QFont macFont = WatchStyle::monospacedDigits(macPoints);
    const QFontMetricsF mac(macFont);
    painter.setFont(macFont);
    painter.setPen(WatchPalette::secondaryText());
    const QRectF macRect(left, nameRect.bottom() + WatchStyle::px(lineSpacing), width, mac.height());
    painter.drawText(macRect, Qt::AlignLeft | Qt::AlignVCenter,
                     mac.elidedText(_device.macAddress, Qt::ElideRight, width));
}

EmptyDevicesView::EmptyDevicesView(const WatchTexts &texts, QWidget *parent)
    : QWidget(parent)
    , _texts(texts)
{
}

void EmptyDevicesView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal badge = WatchStyle::px(56);
    const qreal spacing = WatchStyle::px(8);
    const QFont titleFont = WatchStyle::font(15, QFont::DemiBold);
    const QFont hintFont = WatchStyle::font(12, QFont::Normal);
    const qreal textWidth = width() - WatchStyle::px(16);
    // The 1000-high box only gives word wrapping room; only the measured height of the hint is
    // used.
    const QRectF hintBounds = QFontMetricsF(hintFont).boundingRect(
        QRectF(0, 0, textWidth, 1000), Qt::AlignHCenter | Qt::TextWordWrap, _texts.text(u"addDevicesOnIphone"));
    const qreal titleHeight = QFontMetricsF(titleFont).height();
    // The badge, title and hint are centred as one block: a height of 200 with a total of 120
    // starts the badge at 40.
    const qreal total = badge + spacing + titleHeight + spacing + hintBounds.height();
    qreal y = (height() - total) / 2;

    const QRectF badgeRect((width() - badge) / 2, y, badge, badge);
    const qreal line = WatchStyle::px(2);
    QPen dashed(WatchPalette::outline(), line);
    // Dash lengths are in line widths: 4 on and 3 off, in points.
    dashed.setDashPattern({4 / 2.0, 3 / 2.0});
    dashed.setMiterLimit(10);
    dashed.setCapStyle(Qt::FlatCap);
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    // Inset by half the line width so the dashed stroke stays inside the badge square.
    painter.drawEllipse(badgeRect.adjusted(line / 2, line / 2, -line / 2, -line / 2));
    const qreal icon = WatchStyle::px(24);
    WatchImages::paint(painter, u"Computer",
                       QRectF(badgeRect.center().x() - icon / 2, badgeRect.center().y() - icon / 2, icon, icon),
                       WatchPalette::secondaryText());
    y += badge + spacing;

    painter.setFont(titleFont);
    painter.setPen(WatchPalette::primaryText());
    painter.drawText(QRectF(WatchStyle::px(8), y, textWidth, titleHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                     _texts.text(u"noDevices"));
    y += titleHeight + spacing;
    painter.setFont(hintFont);
    painter.setPen(WatchPalette::secondaryText());
    painter.drawText(QRectF(WatchStyle::px(8), y, textWidth, hintBounds.height()), Qt::AlignHCenter | Qt::TextWordWrap,
                     _texts.text(u"addDevicesOnIphone"));
}

DeviceListView::DeviceListView(PhoneConnection &connection, const WatchTexts &texts, QWidget *parent)
    : QWidget(parent)
    , _connection(connection)
    , _texts(texts)
{
    _pages = new QStackedLayout(this);
    // The empty page and the scroll area are the only two pages; rebuild chooses between them.
    _empty = new EmptyDevicesView(texts);
    _pages->addWidget(_empty);

    auto *content = new QWidget;
    _list = new QVBoxLayout(content);
    const int margin = qRound(WatchStyle::px(6));
    _list->setContentsMargins(margin, 0, margin, margin);
    _list->setSpacing(qRound(WatchStyle::px(6)));
    // The trailing stretch keeps the rows at the top; rebuild inserts each row just before it.
    _list->addStretch(1);
    _scroll = WatchStyle::scrollArea(content);
    _pages->addWidget(_scroll);

    connect(&_connection, &PhoneConnection::devicesChanged, this, &DeviceListView::rebuild);
    rebuild();
}

bool DeviceListView::showsEmptyState() const
{
    return _pages->currentWidget() == _empty;
}

void DeviceListView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The list asks for the phone's devices once when it is first shown.
    if (!_askedOnce) {
        // Set before the request, so a later show does not ask again.
        _askedOnce = true;
        _connection.requestDevices();
    }
}

void DeviceListView::rebuild()
{
    // deleteLater defers the deletion to the event loop, so a row is not destroyed in the middle
    // of its own event handling.
    for (DeviceRow *row : std::as_const(_rows))
        row->deleteLater();
    _rows.clear();
    const QList<WatchDevice> &devices = _connection.devices();
    for (const WatchDevice &device : devices) {
        auto *row = new DeviceRow(device, _connection, _texts);
        // count() - 1 is the stretch's position, so each new row goes after the previous rows and
        // above the stretch.
        _list->insertWidget(_list->count() - 1, row);
        // The device is captured by value, so the emitted device does not depend on the row
        // staying alive.
        connect(row, &QAbstractButton::clicked, this, [this, device] { Q_EMIT deviceChosen(device); });
        _rows.append(row);
    }
    // The cast gives both branches of the conditional the same pointer type.
    _pages->setCurrentWidget(devices.isEmpty() ? static_cast<QWidget *>(_empty) : _scroll);
}

} // namespace watch
