#pragma once

#include "platform/engine/BinaryMessenger.h"

namespace platform::engine {

// The host application's own access to the engine: the messenger on which it
// creates its channels.
class ApplicationRegistrar
{
public:
    explicit ApplicationRegistrar(BinaryMessenger *messenger)
        : _messenger(messenger)
    {
    }

    BinaryMessenger *messenger() const { return _messenger; }

private:
    BinaryMessenger *_messenger;
};

} // namespace platform::engine
