#pragma once

#include <QByteArray>

namespace host {

struct PowerCommandData;

// The host's one JSON encoder. It keeps no state, so it is shared freely by every thread.
class JsonHelper
{
public:
    JsonHelper() = delete;

    // The power-command datagram in the byte form App writes too: compact, "MacAddress"
    // first, the solidus escaped (see CompanionAgent::powerCommandDatagram).
    static QByteArray encode(const PowerCommandData &data);
};

} // namespace host
