#pragma once

#include "platform/widgetkit/host/WidgetView.h"
#include "widget/PelzuWidgetEntry.h"
#include "widget/views/PressableButtonStyle.h"
#include "widget/views/WidgetLayout.h"

#include <QUrl>

#include <array>
#include <optional>

namespace widget {

// The widget's face for one entry: a DeviceView for a configured device (its
// DeviceCard above the WakeRingButton and, in the medium family, the
// PowerActionsGrid), a NoDeviceView otherwise, on the container background.
// Painted to the family's size; it takes the taps: the card opens the
// application on the device, the ring and tiles run intents.
class PelzuWidgetEntryView final : public platform::widgetkit::WidgetView
{
    Q_OBJECT

public:
    // What a tap can hit.
    enum class Target { none, card, ring, shutdown, reboot, sleep, lock };

    explicit PelzuWidgetEntryView(QWidget *parent = nullptr);

    void showEntry(const platform::widgetkit::EntryPointer &entry) override;
    void setEnvironment(const platform::widgetkit::WidgetEnvironment &environment) override;

    void setEntry(PelzuWidgetEntry entry);
    const std::optional<PelzuWidgetEntry> &entry() const { return _entry; }
    const platform::widgetkit::WidgetEnvironment &environment() const { return _environment; }

    // Where each target lies, in widget coordinates (none when not shown).
    QRectF targetRect(Target target) const;
    Target targetAt(const QPointF &point) const;
    // The pressed-scale of a button (the ring and tiles), for tests.
    PressableButtonStyle &buttonStyle(Target target);

    // Drawn as a placeholder (texts as shapes), taking no taps.
    bool isRedacted() const
    {
        return _environment.redactionReasons == platform::widgetkit::RedactionReasons::placeholder;
    }

    // "pelzu://device/select?deviceId=<id>".
    static QUrl selectionLink(qint64 deviceId);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void activate(Target target);
    // The view is laid out in points at the family's size and scaled to the widget.
    qreal pointScale() const;

    std::optional<PelzuWidgetEntry> _entry;
    platform::widgetkit::WidgetEnvironment _environment;
    Target _pressed = Target::none;
    std::array<PressableButtonStyle *, 5> _buttons{}; // ring, shutdown, reboot, sleep, lock
};

} // namespace widget
