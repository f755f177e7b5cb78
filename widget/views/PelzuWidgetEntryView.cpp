/*
 * Implements the entry view. It keeps the last entry and environment and lays everything out in
 * points at the family's size, scaled to fit the widget. Painting draws the rounded background,
 * then the device or no-device face. A press records the Target under the pointer and animates
 * that button's PressableButtonStyle; a release on the same target activates it, emitting a link
 * or an intent. targetRect and targetAt serve both hit-testing and the accessibility parts.
 */
#include "widget/views/PelzuWidgetEntryView.h"

#include "widget/WidgetStrings.h"
#include "widget/views/DeviceCard.h"
#include "widget/views/DeviceView.h"
#include "widget/views/EntryViewAccessibility.h"
#include "widget/views/NoDeviceView.h"
#include "widget/views/PowerActionsGrid.h"
#include "widget/views/WakeRingButton.h"
#include "widget/views/WidgetLook.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace widget {

using platform::widgetkit::WidgetEnvironment;
using Target = PelzuWidgetEntryView::Target;

namespace {

// The placeholder is drawn faded as a whole, so it reads as content still to come.
constexpr qreal placeholderOpacity = 0.55;

// Maps a target to its slot in _buttons, which is also the tile index plus one: shutdown is 1 and
// gives tiles[0]. Card and none have no button and give -1.
int buttonIndex(Target target)
{
    switch (target) {
    case Target::ring:
        return 0;
    case Target::shutdown:
        return 1;
    case Target::reboot:
        return 2;
    case Target::sleep:
        return 3;
    case Target::lock:
        return 4;
    case Target::none:
    case Target::card:
        return -1;
    }
    Q_UNREACHABLE();
}

} // namespace

PelzuWidgetEntryView::PelzuWidgetEntryView(QWidget *parent)
    : WidgetView(parent)
{
    installEntryViewAccessibility();
    // One style per button; each repaints the view while its scale animates.
    for (auto &button : _buttons) {
        button = new PressableButtonStyle(this);
        connect(button, &PressableButtonStyle::scaleChanged, this, [this] { update(); });
    }
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMouseTracking(false);
    // Fixed to the current family's size; setEnvironment refits it when the family changes.
    setFixedSize(sizeHint());
}

QSize PelzuWidgetEntryView::sizeHint() const
{
    return platform::widgetkit::widgetSize(_environment.family).toSize();
}

void PelzuWidgetEntryView::showEntry(const platform::widgetkit::EntryPointer &entry)
{
    if (const auto *typed = platform::widgetkit::unboxEntry<PelzuWidgetEntry>(entry))
        setEntry(*typed);
}

void PelzuWidgetEntryView::setEntry(PelzuWidgetEntry entry)
{
    _entry = std::move(entry);
    const std::optional<WidgetDevice> &device = _entry->device;
    setAccessibleName(device ? device->device.name : WidgetStrings::text(u"noDeviceSelected"));
    update();
}

void PelzuWidgetEntryView::setEnvironment(const WidgetEnvironment &environment)
{
    const bool resized = environment.family != _environment.family;
    _environment = environment;
    if (resized)
        setFixedSize(sizeHint());
    update();
}

qreal PelzuWidgetEntryView::pointScale() const
{
    const QSizeF points = platform::widgetkit::widgetSize(_environment.family);
    // The smaller ratio keeps the layout inside the widget: for points 170 by 80 and a widget 340
    // by 170, min(2, 2.125) gives 2.
    return std::min(width() / points.width(), height() / points.height());
}

QUrl PelzuWidgetEntryView::selectionLink(qint64 deviceId)
{
    return DeviceCard::selectionLink(deviceId);
}

QRectF PelzuWidgetEntryView::targetRect(Target target) const
{
    // Redacted views, entries without a device, and none report no target, which also hides them
    // from accessibility.
    if (!_entry || !_entry->device || target == Target::none || isRedacted())
        return {};
    const QSizeF points = platform::widgetkit::widgetSize(_environment.family);
    // Computed in points, then scaled by pointScale, as paintEvent does.
    const DeviceLayout layout = DeviceLayout::compute(_environment.family, points);
    QRectF rect;
    switch (target) {
    case Target::card:
        rect = layout.card;
        break;
    case Target::ring:
        rect = layout.ring;
        break;
    case Target::shutdown:
    case Target::reboot:
    case Target::sleep:
    case Target::lock:
        if (!layout.hasGrid)
            return {};
        // Tiles are indexed by buttonIndex less one: reboot is 2 and gives tiles[1].
        rect = layout.tiles[size_t(buttonIndex(target) - 1)];
        break;
    case Target::none:
        return {};
    }
    const qreal scale = pointScale();
    return QRectF(rect.topLeft() * scale, rect.size() * scale);
}

PelzuWidgetEntryView::Target PelzuWidgetEntryView::targetAt(const QPointF &point) const
{
    // Rectangles are tried first; the ring is tested last against its inscribed circle, so the
    // corners of its box hit nothing.
    for (const Target target : {Target::card, Target::shutdown, Target::reboot, Target::sleep, Target::lock})
        if (targetRect(target).contains(point))
            return target;
    // The ring is round.
    const QRectF ring = targetRect(Target::ring);
    if (!ring.isEmpty()) {
        const QPointF d = point - ring.center();
        if (QPointF::dotProduct(d, d) <= (ring.width() / 2) * (ring.width() / 2))
            return Target::ring;
    }
    return Target::none;
}

PressableButtonStyle &PelzuWidgetEntryView::buttonStyle(Target target)
{
    const int index = buttonIndex(target);
    Q_ASSERT(index >= 0);
    // If the assertion is compiled out, an invalid target falls back to the ring's style instead
    // of indexing out of range.
    return *_buttons[size_t(std::max(0, index))];
}

void PelzuWidgetEntryView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal scale = pointScale();
    // Everything after this is drawn in points; the scale maps those points onto the widget.
    painter.scale(scale, scale);
    const QSizeF size = platform::widgetkit::widgetSize(_environment.family);
    const QRectF bounds(QPointF(0, 0), size);
    const WidgetLook look = WidgetLook::of(_environment);

    // The home screen's widget shape, with the container background.
    QPainterPath shape;
    shape.addRoundedRect(bounds, platform::widgetkit::widgetCornerRadius, platform::widgetkit::widgetCornerRadius);
    painter.setClipPath(shape);
    painter.fillRect(bounds,
                     diagonalGradient(bounds, look.palette.widgetGradientStart, look.palette.widgetGradientEnd));
    if (!_entry)
        return;
    if (look.redacted)
        painter.setOpacity(placeholderOpacity);

    if (!_entry->device) {
        NoDeviceView().paint(painter, _environment.family, size, look);
        return;
    }
    DeviceView::Pressed pressed;
    // Slot 0 is the ring; slots 1 to 4 feed the tiles in grid order.
    pressed.ring = _buttons[0]->scale();
    for (size_t i = 0; i < pressed.tiles.size(); ++i)
        pressed.tiles[i] = _buttons[i + 1]->scale();
    DeviceView{*_entry->device}.paint(painter, _environment.family, size, pressed, look);
}

void PelzuWidgetEntryView::mousePressEvent(QMouseEvent *event)
{
    // The placeholder's sample device is no device of the user's: nothing to tap.
    if (event->button() != Qt::LeftButton || isRedacted())
        return;
    // Hit-tested once at press; the same target must lie under the release for a tap.
    _pressed = targetAt(event->position());
    if (buttonIndex(_pressed) >= 0)
        buttonStyle(_pressed).setPressed(true);
}

void PelzuWidgetEntryView::mouseMoveEvent(QMouseEvent *event)
{
    // Sliding off a button lets it go, as a finger does.
    if (buttonIndex(_pressed) >= 0)
        buttonStyle(_pressed).setPressed(targetAt(event->position()) == _pressed);
}

void PelzuWidgetEntryView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Target pressed = std::exchange(_pressed, Target::none);
    if (buttonIndex(pressed) >= 0)
        buttonStyle(pressed).setPressed(false);
    // A release that started on nothing, or that ends on a different target, runs nothing.
    if (pressed != Target::none && targetAt(event->position()) == pressed)
        activate(pressed);
}

void PelzuWidgetEntryView::activate(Target target)
{
    // Checked again because the entry or the redaction may have changed between press and release.
    if (!_entry || !_entry->device || isRedacted())
        return;
    const WidgetDevice &device = *_entry->device;
    switch (target) {
    case Target::card:
        Q_EMIT openUrlRequested(DeviceCard{device}.link());
        return;
    case Target::ring:
        Q_EMIT runIntentRequested(WakeRingButton{device.device.id}.intent());
        return;
    case Target::shutdown:
    case Target::reboot:
    case Target::sleep:
    case Target::lock:
        // Rebuilds the grid's tiles to get this device's intent, indexed by buttonIndex less one.
        Q_EMIT runIntentRequested(PowerActionsGrid{device.device.id}.tiles()[size_t(buttonIndex(target) - 1)].intent);
        return;
    case Target::none:
        return;
    }
}

} // namespace widget
