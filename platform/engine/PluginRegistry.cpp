/*
 * Keeps one registrar per plugin key, owned by the registry, and refuses a repeated key. _keys
 * records registration order, which the key-sorted map does not keep.
 */
#include "platform/engine/PluginRegistry.h"

#include <QDebug>

namespace platform::engine {

PluginRegistry::PluginRegistry(BinaryMessenger *hostMessenger)
    : _messenger(hostMessenger)
{
}

PluginRegistry::~PluginRegistry() = default;

PluginRegistrar *PluginRegistry::registrarForPlugin(const QString &key)
{
    if (_registrars.contains(key)) {
        qWarning() << "engine: plugin key" << key << "is already registered";
        return nullptr;
    }
    auto registrar = std::make_unique<PluginRegistrar>(key, _messenger);
    auto *result = registrar.get();
    // The returned pointer stays valid while the registry lives, since map nodes do not move and
    // the registrar is heap-owned.
    _registrars.emplace(key, std::move(registrar));
    _keys.append(key);
    return result;
}

bool PluginRegistry::hasPlugin(const QString &key) const
{
    return _registrars.contains(key);
}

} // namespace platform::engine
