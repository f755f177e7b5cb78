#pragma once

#include "platform/engine/BinaryMessenger.h"

#include <QString>

#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace platform::engine {

// What one plugin gets when it registers: the host's messenger, for channels
// of its own, and a place to publish the object App looks it up by.
class PluginRegistrar
{
public:
    PluginRegistrar(QString key, BinaryMessenger *messenger)
        : _key(std::move(key))
        , _messenger(messenger)
    {
    }

    const QString &key() const { return _key; }
    BinaryMessenger *messenger() const { return _messenger; }

    // Publishes the plugin as type T (say its interface: publish<WifiInfo>(linuxWifiInfo)).
    // A later publish replaces an earlier one.
    template <typename T> void publish(std::type_identity_t<std::shared_ptr<T>> plugin)
    {
        _plugin = std::move(plugin);
        _type = typeid(T);
    }

    // The published plugin when it was published as T; nullptr otherwise.
    template <typename T> std::shared_ptr<T> published() const
    {
        if (!_plugin || _type != std::type_index(typeid(T)))
            return nullptr;
        return std::static_pointer_cast<T>(_plugin);
    }

private:
    QString _key;
    BinaryMessenger *_messenger;
    std::shared_ptr<void> _plugin;
    std::type_index _type = typeid(void);
};

} // namespace platform::engine
