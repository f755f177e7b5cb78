#pragma once

#include "platform/engine/BinaryMessenger.h"
#include "types/mac-address.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QPointer>
#include <QString>

namespace app {

// Asks the host to send a magic packet.
class WakeOnLanService
{
public:
    // `messenger` is App's end of the engine's messenger. Without one, or once
    // it is gone, wakes fail.
    explicit WakeOnLanService(platform::engine::BinaryMessenger *messenger);

    // "wakeOnLan" on "pelzu/wakeOnLan" with {"ipAddress": the resolved address
    // as text, "macAddress": the MAC text as stored, "port": an integer}.
    // Succeeds only when the host answers true: it answers arguments it cannot
    // use with a text as a success value, and no packet went out then. Throws
    // ChannelError for that, for every error, not-implemented or missing
    // handler, and (kind InvalidRequest, without asking the host) for a port
    // outside 0..65535, which no packet can go to.
    QCoro::Task<void> wake(QHostAddress address, MacAddress macAddress, int port);

private:
    QPointer<platform::engine::BinaryMessenger> _messenger;
};

} // namespace app
