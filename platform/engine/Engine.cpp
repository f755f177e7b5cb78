/*
 * Builds the engine's parts and runs App at most once. The delegating constructor makes the
 * messenger pair: the host end backs the application registrar and the plugin registry, and the
 * App end goes into the context passed to App's entry point. run loads the library and resolves
 * the entry point, marks the engine started, then calls the delegate before App's entry point, so
 * the host's setup is done before App starts.
 */
#include "platform/engine/Engine.h"

#include <QCoreApplication>
#include <QThread>

namespace platform::engine {

Engine::Engine()
    : Engine(BinaryMessenger::createPair())
{
}

// The initializers rely on declaration order: the registrar, the registry and the context take raw
// pointers from the messenger members declared above them.
Engine::Engine(std::pair<std::unique_ptr<BinaryMessenger>, std::unique_ptr<BinaryMessenger>> ends)
    : _hostMessenger(std::move(ends.first))
    , _appMessenger(std::move(ends.second))
    , _applicationRegistrar(_hostMessenger.get())
    , _pluginRegistry(std::make_unique<PluginRegistry>(_hostMessenger.get()))
    , _context{_appMessenger.get(), _pluginRegistry.get()}
{
}

Engine::~Engine() = default;

std::optional<EngineError> Engine::run(const QString &libraryPath, ImplicitEngineDelegate &delegate)
{
    Q_ASSERT(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread());
    if (_started)
        return EngineError{EngineError::Kind::AlreadyStarted, QStringLiteral("the engine already runs App")};

    _library.setFileName(libraryPath);
    if (!_library.load())
        return EngineError{EngineError::Kind::LibraryNotLoaded, _library.errorString()};
    const auto entry = reinterpret_cast<AppEntryPoint>(_library.resolve(appEntryPointName));
    if (!entry) {
        const QString reason = QStringLiteral("%1 exports no %2").arg(libraryPath, QLatin1String(appEntryPointName));
        _library.unload();
        return EngineError{EngineError::Kind::EntryPointMissing, reason};
    }

    // Set before the delegate and the entry point run, so a call to run from inside either one
    // gets AlreadyStarted.
    _started = true;
    delegate.didInitializeImplicitEngine(*this);
    entry(&_context);
    return std::nullopt;
}

} // namespace platform::engine
