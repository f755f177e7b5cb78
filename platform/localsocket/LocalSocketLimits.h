#pragma once

#include <QtGlobal>

#include <chrono>

namespace platform::localsocket {

// What one peer may cost the server. A peer that goes past any of them is dropped.
struct LocalSocketLimits
{
    // Largest frame payload a peer may send or be sent.
    qsizetype maxFramePayload = 1024 * 1024;
    // Time from the first byte of a frame to its last: a peer that stops mid-frame is dropped.
    std::chrono::milliseconds frameTimeout{5000};
    // Time a connection may go without a whole frame; zero for connections that may idle.
    std::chrono::milliseconds idleTimeout{0};
    // Bytes queued for a peer that does not read them.
    qsizetype maxQueuedOutput = 4 * 1024 * 1024;
};

} // namespace platform::localsocket
