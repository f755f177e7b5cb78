#pragma once

#include "watch/ActionProgress.h"
#include "watch/WatchDevice.h"
#include "watch/WatchTexts.h"

#include <QWidget>

#include <map>
#include <memory>

class QLabel;

namespace watch {

class ActionTile;
class PhoneConnection;
class PollLoop;
class StatusPill;
class WakeRingButton;

// One device: its awake state, the wake ring and the four power tiles, each showing its
// own progress; while shown it asks for the device's awake state every 5 seconds.
class DeviceDetailView : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval{5000};

    DeviceDetailView(const WatchDevice &device, PhoneConnection &connection, const WatchTexts &texts,
                     std::shared_ptr<platform::watchkit::WatchHaptics> haptics, QWidget *parent = nullptr);
    ~DeviceDetailView() override;

    const WatchDevice &device() const { return _device; }
    ActionProgress &progress() { return *_progress; }
    WakeRingButton *wakeButton() const { return _wake; }
    ActionTile *tile(DeviceAction action) const;
    StatusPill *statusPill() const { return _pill; }
    QLabel *unreachableLabel() const { return _unreachable; }
    bool isPolling() const { return _poll != nullptr; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();

    WatchDevice _device;
    PhoneConnection &_connection;
    ActionProgress *_progress;
    StatusPill *_pill;
    WakeRingButton *_wake;
    QLabel *_unreachable;
    std::map<DeviceAction, ActionTile *> _tiles;
    std::unique_ptr<PollLoop> _poll;
};

} // namespace watch
