#pragma once

#include <QString>

namespace host {

class JsonWriter;

// The power-command datagram's object for the companion agent:
// {"MacAddress": <MAC text as stored>, "Command": <code>}.
struct PowerCommandData
{
    QString MacAddress; // as stored, neither parsed nor normalised
    int Command = 0;    // shutdown 0, reboot 1, sleep 2, lock 3

    // Writes the members under their own names, "MacAddress" first.
    void encode(JsonWriter &writer) const;

    bool operator==(const PowerCommandData &) const = default;
};

} // namespace host
