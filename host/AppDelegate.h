#pragma once

#include "host/shared/PingError.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/ImplicitEngineDelegate.h"
#include "platform/engine/MethodCall.h"
#include "platform/engine/MethodResult.h"
#include "platform/widgetkit/WidgetReloadClient.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace host {

// Starts Pelzu: the watch session first, then the engine with App, and, once
// the engine is ready, the channels through which App reaches the host.
class AppDelegate final : public platform::engine::ImplicitEngineDelegate
{
public:
    // What the launch and the handlers reach outside the engine.
    struct Services
    {
        // Obtains the one watch session manager and, where watch sessions are
        // supported, activates the session with it.
        std::function<void()> activateWatchSession;
        // Pushes the device list to the watch if one can take it.
        std::function<void()> syncWatchDevices;
        platform::widgetkit::WidgetReloadClient widgetReload;
    };

    explicit AppDelegate(Services services);

    // The launch: activates the watch session, then lets the engine load App
    // from `appLibrary` and run it. Fails, with nothing of App run, when the
    // library cannot be loaded.
    std::optional<platform::engine::EngineError> didFinishLaunching(platform::engine::Engine &engine,
                                                                    const QString &appLibrary);

    // ImplicitEngineDelegate
    void didInitializeImplicitEngine(platform::engine::Engine &engine) override;

    // Creates "pelzu/ping", "pelzu/wakeOnLan", "pelzu/networkInfo",
    // "pelzu/controlCenter" and "pelzu/watch" in this order, then registers the plugins
    // and the engine's services (haptics, appearance).
    void registerChannels(platform::engine::Engine &engine) const;

    // The handlers keep no state: each answers through `result`, "ping" later,
    // the others before returning.
    static void handlePingCall(const platform::engine::MethodCall &call, const platform::engine::MethodResult &result);
    static void finishPingCall(std::optional<double> latency, const std::optional<PingError> &error,
                               const platform::engine::MethodResult &result);
    static void handleWakeOnLanCall(const platform::engine::MethodCall &call,
                                    const platform::engine::MethodResult &result);
    static void handleControlCenterCall(const platform::widgetkit::WidgetReloadClient &widgetReload,
                                        const platform::engine::MethodCall &call,
                                        const platform::engine::MethodResult &result);
    static void handleWatchCall(const std::function<void()> &syncWatchDevices, const platform::engine::MethodCall &call,
                                const platform::engine::MethodResult &result);

private:
    // Shared with the channel handlers, which may outlive this object.
    std::shared_ptr<const Services> _services;
};

} // namespace host
