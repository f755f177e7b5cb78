#pragma once

#include "platform/engine/BinaryMessenger.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

namespace app {

// Asks the host to push the device list to the watch.
class WatchService
{
public:
    // `messenger` is App's end of the engine's messenger.
    explicit WatchService(platform::engine::BinaryMessenger *messenger);

    // "syncDevices" on "pelzu/watch" without arguments; waits for the answer. Never fails: the
    // watch is a convenience, so every failure, a missing handler included, is dropped.
    QCoro::Task<void> syncDevices();

private:
    QPointer<platform::engine::BinaryMessenger> _messenger;
};

} // namespace app
