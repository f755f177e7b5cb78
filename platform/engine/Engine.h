#pragma once

#include "platform/engine/ApplicationRegistrar.h"
#include "platform/engine/BinaryMessenger.h"
#include "platform/engine/EngineContext.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/ImplicitEngineDelegate.h"
#include "platform/engine/PluginRegistry.h"

#include <QLibrary>
#include <QString>

#include <memory>
#include <optional>

namespace platform::engine {

// Runs App inside the host: owns the two ends of the messenger, the host's
// registrars and the plugin registry, loads App's shared library and calls its
// entry point. Main thread only; it must outlive everything App does, so the
// library is never unloaded.
class Engine
{
public:
    Engine();
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // The host's end.
    ApplicationRegistrar &applicationRegistrar() { return _applicationRegistrar; }
    PluginRegistry &pluginRegistry() { return *_pluginRegistry; }
    BinaryMessenger &hostMessenger() { return *_hostMessenger; }
    // App's end (what App's entry point receives).
    BinaryMessenger &appMessenger() { return *_appMessenger; }

    // Loads App from `libraryPath`, tells `delegate` the engine is ready, then
    // calls App's entry point, all before returning. Nothing runs when the
    // library or its entry point is missing; the error says why.
    std::optional<EngineError> run(const QString &libraryPath, ImplicitEngineDelegate &delegate);

private:
    explicit Engine(std::pair<std::unique_ptr<BinaryMessenger>, std::unique_ptr<BinaryMessenger>> ends);

    std::unique_ptr<BinaryMessenger> _hostMessenger;
    std::unique_ptr<BinaryMessenger> _appMessenger;
    ApplicationRegistrar _applicationRegistrar;
    std::unique_ptr<PluginRegistry> _pluginRegistry;
    EngineContext _context;
    QLibrary _library;
    bool _started = false;
};

} // namespace platform::engine
