#pragma once

#include "platform/engine/BinaryMessenger.h"
#include "platform/engine/PluginRegistrar.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <type_traits>

namespace platform::engine {

// The plugins of the engine, one registrar per plugin key. The host registers
// them (tests register fakes); App looks them up by key and type.
class PluginRegistry
{
public:
    explicit PluginRegistry(BinaryMessenger *hostMessenger);
    ~PluginRegistry();
    PluginRegistry(const PluginRegistry &) = delete;
    PluginRegistry &operator=(const PluginRegistry &) = delete;

    // The registrar for a new key; nullptr when the key is already taken.
    [[nodiscard]] PluginRegistrar *registrarForPlugin(const QString &key);

    // Registrar and publish in one step; false (and nothing published) when the key is taken.
    template <typename T> bool registerPlugin(const QString &key, std::type_identity_t<std::shared_ptr<T>> plugin)
    {
        PluginRegistrar *registrar = registrarForPlugin(key);
        if (!registrar)
            return false;
        registrar->publish<T>(std::move(plugin));
        return true;
    }

    bool hasPlugin(const QString &key) const;
    // Keys in the order they were registered.
    const QStringList &pluginKeys() const { return _keys; }

    // The plugin published under `key` as type T; nullptr when absent or published as another type.
    template <typename T> std::shared_ptr<T> plugin(const QString &key) const
    {
        const auto it = _registrars.find(key);
        return it == _registrars.end() ? nullptr : it->second->template published<T>();
    }

private:
    BinaryMessenger *_messenger;
    std::map<QString, std::unique_ptr<PluginRegistrar>> _registrars;
    QStringList _keys;
};

} // namespace platform::engine
