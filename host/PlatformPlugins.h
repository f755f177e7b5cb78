#pragma once

#include "platform/engine/PluginRegistry.h"

#include <memory>

namespace platform::plugins {
class DeepLinks;
}

namespace host {

// Installs the Linux implementation of every platform plugin as the one in force in this process
// (T::setInstance), before the engine starts: the plugin registrant publishes what is installed, and
// App fails its start on a plugin that was not published. `deepLinks` is the running instance's
// plugin, which main feeds with the links later starts hand over.
void installLinuxPlugins(std::shared_ptr<platform::plugins::DeepLinks> deepLinks);

// Registers the engine's own services, haptics and appearance, beside the plugins, each under its
// key (platform/plugins/PluginClassNames.h) with what is installed. A key already taken keeps what
// it has.
void registerEngineServices(platform::engine::PluginRegistry &registry);

} // namespace host
