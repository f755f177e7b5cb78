#pragma once

#include "platform/engine/BinaryMessenger.h"
#include "platform/engine/PluginRegistry.h"

#include <QtGlobal>

namespace platform::engine {

// What App's entry point is given: App's end of the messenger and the plugin
// registry. Both live as long as the engine, which is the whole run.
struct EngineContext
{
    BinaryMessenger *messenger = nullptr;
    PluginRegistry *plugins = nullptr;
};

// App's library exports this C function; the engine calls it once, on the main
// thread, after the host has set up its channels and plugins.
using AppEntryPoint = void (*)(EngineContext *context);
inline constexpr const char *appEntryPointName = "pelzu_app_main";

} // namespace platform::engine

// Defined by App's library (declared here so that both ends agree on the signature).
extern "C" Q_DECL_EXPORT void pelzu_app_main(platform::engine::EngineContext *context);
