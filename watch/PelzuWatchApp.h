#pragma once

#include "watch/DeviceDetailView.h"
#include "watch/WatchDevice.h"
#include "watch/WatchTexts.h"

#include "platform/watchkit/WatchHaptics.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace watch {

class DeviceListView;
class PhoneConnection;

// The scene's phase: the window is active; it lost the focus; it is minimised or hidden.
enum class ScenePhase { active, inactive, background };

// The watch face window: a navigation stack with the device list at its root and the
// detail screen of a chosen device above it. It polls every awake state while active.
class PelzuWatchApp : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds statusMonitorInterval{10000};

    PelzuWatchApp(PhoneConnection &connection, const WatchTexts &texts,
                  std::shared_ptr<platform::watchkit::WatchHaptics> haptics, QWidget *parent = nullptr);
    ~PelzuWatchApp() override;

    // Runs the phase handler when `phase` differs from the last one (always the first time):
    // active asks for the device list and restarts the status monitor; any other phase stops it.
    void setScenePhase(ScenePhase phase);
    std::optional<ScenePhase> scenePhase() const { return _phase; }
    // The phase the window's state stands for.
    ScenePhase windowPhase() const;

    DeviceListView *deviceList() const { return _list; }
    DeviceDetailView *detail() const { return _detail; }
    QString title() const;

    void showDetail(const WatchDevice &device);
    void goBack();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void followWindow();

    PhoneConnection &_connection;
    const WatchTexts &_texts;
    std::shared_ptr<platform::watchkit::WatchHaptics> _haptics;
    QToolButton *_back;
    QLabel *_title;
    QStackedLayout *_stack;
    DeviceListView *_list;
    QPointer<DeviceDetailView> _detail;
    std::optional<ScenePhase> _phase;
};

} // namespace watch
