#pragma once

#include <QString>

namespace host {

// The power-command datagram's object for the companion agent:
// {"MacAddress": <MAC text as stored>, "Command": <code>}. JsonHelper encodes it.
struct PowerCommandData
{
    QString MacAddress; // as stored, neither parsed nor normalised
    int Command = 0;    // shutdown 0, reboot 1, sleep 2, lock 3

    bool operator==(const PowerCommandData &) const = default;
};

} // namespace host
