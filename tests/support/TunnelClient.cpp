/*
 * Attaches to a tun or tap device as a client would, holding the descriptor until close() or
 * destruction, and polls the device's flags through a throwaway datagram socket until it reports
 * up and running.
 */
#include "support/TunnelClient.h"

#include <QDeadlineTimer>
#include <QThread>

#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace testsupport {

TunnelClient::TunnelClient(const char *name, const char *mode)
    : _name(name)
{
    _fd = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (_fd < 0)
        return;
    ifreq request{};
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    // IFF_NO_PI drops the packet-information prefix; a failed attach closes the descriptor so
    // attached() reports false.
    request.ifr_flags = short((std::strcmp(mode, "tap") == 0 ? IFF_TAP : IFF_TUN) | IFF_NO_PI);
    if (::ioctl(_fd, TUNSETIFF, &request) != 0)
        close();
}

TunnelClient::~TunnelClient()
{
    close();
}

void TunnelClient::close()
{
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
}

bool TunnelClient::waitUntilRunning(std::chrono::milliseconds timeout) const
{
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    const QDeadlineTimer deadline(timeout);
    bool running = false;
    for (;;) {
        ifreq request{};
        std::strncpy(request.ifr_name, _name.constData(), IFNAMSIZ - 1);
        running = ::ioctl(probe, SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags & IFF_UP) &&
                  (request.ifr_flags & IFF_RUNNING);
        // Checks at least once, even with a zero timeout, then retries every 10 ms until the
        // deadline.
        if (running || deadline.hasExpired())
            break;
        QThread::msleep(10);
    }
    ::close(probe);
    return running;
}

} // namespace testsupport
