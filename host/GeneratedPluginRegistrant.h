#pragma once

#include "platform/engine/PluginRegistry.h"

#include <QStringList>

namespace host {

// Registers the engine's plugins with the registry, in a fixed order, each
// under its class name (platform/plugins/PluginClassNames.h). Where Linux has a
// stand-in, the registrar publishes the one installed in this process
// (installLinuxPlugins) for App to look up; the other roles get a registrar and
// nothing else.
class GeneratedPluginRegistrant
{
public:
    GeneratedPluginRegistrant() = delete;

    // A key that is already taken (a test registered a fake first) keeps what it has.
    static void registerWithRegistry(platform::engine::PluginRegistry &registry);

    // The class names in registration order.
    static QStringList pluginClassNames();
};

} // namespace host
