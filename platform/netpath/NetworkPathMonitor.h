#pragma once

#include "platform/netpath/NetworkPath.h"

#include <QObject>

#include <functional>
#include <optional>

class QSocketNotifier;

namespace platform::netpath {

struct PathMonitorError
{
    QString reason;
};

// Watches the kernel's routing netlink for link and address changes and
// reports the network path: the current one once started, then one update per
// change of the path. Netlink messages that leave the path as it was (counters,
// MTU, a repeated announcement) report nothing.
//
// Everything happens on the thread that owns the monitor, driven by its event
// loop: updates are delivered from the loop, never from inside start() or
// cancel(). A cancelled monitor stays cancelled; make a new one to listen again.
class NetworkPathMonitor : public QObject
{
    Q_OBJECT

public:
    using PathUpdateHandler = std::function<void(const NetworkPath &path)>;

    explicit NetworkPathMonitor(QObject *parent = nullptr);
    ~NetworkPathMonitor() override;

    // Set before start(). The handler may cancel or delete the monitor.
    void setPathUpdateHandler(PathUpdateHandler handler);

    // Subscribes to the kernel's change notifications; the current path follows
    // from the event loop. Fails when netlink is out of reach or the monitor was
    // already started.
    std::optional<PathMonitorError> start();

    // Stops watching and closes the netlink socket; no update follows.
    void cancel();

    // The path most recently delivered, if any.
    const std::optional<NetworkPath> &currentPath() const { return _currentPath; }

private:
    enum class State { idle, watching, cancelled };

    void drainNotifications();
    void refresh();

    State _state = State::idle;
    PathUpdateHandler _pathUpdateHandler;
    int _socket = -1;
    QSocketNotifier *_notifier = nullptr;
    std::optional<NetworkPath> _currentPath;
};

} // namespace platform::netpath
