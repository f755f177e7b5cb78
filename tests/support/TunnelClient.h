#pragma once

#include <QByteArray>

#include <chrono>

namespace testsupport {

// What a VPN client holds: a queue of a tun or tap device. While one is
// attached the kernel gives the device carrier (a moment later, through its
// link watch); when the client dies its persistent device stays behind, up
// but without carrier. Needs root in a network namespace of one's own.
class TunnelClient
{
public:
    // `mode`: "tun" or "tap", as the device was made.
    TunnelClient(const char *name, const char *mode);
    ~TunnelClient();
    TunnelClient(const TunnelClient &) = delete;
    TunnelClient &operator=(const TunnelClient &) = delete;

    bool attached() const { return _fd >= 0; }
    // The client dies.
    void close();

    // Waits until the device is up and running (has carrier), as a path
    // watcher will see it; false when it is not within `timeout`.
    bool waitUntilRunning(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    QByteArray _name;
    int _fd = -1;
};

} // namespace testsupport
