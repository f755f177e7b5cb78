#pragma once

namespace platform::engine {

class Engine;

// The host's hook into start-up: told once the engine is ready, before App's
// entry point runs, so channels and plugins exist when App first calls them.
class ImplicitEngineDelegate
{
public:
    virtual ~ImplicitEngineDelegate() = default;

    virtual void didInitializeImplicitEngine(Engine &engine) = 0;
};

} // namespace platform::engine
