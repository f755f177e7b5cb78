/*
 * Tests a plugin registry tied to the host messenger. registrarForPlugin hands out one registrar
 * per key, bound to that messenger, and returns nullptr for a repeated key. registerPlugin<T>
 * publishes an object that plugin<T> returns only for the same key and the same registered type.
 */
#include "platform/engine/PluginRegistry.h"

#include <gtest/gtest.h>

using namespace platform::engine;

namespace {

// The interface under which the fake is published; a lookup must ask for exactly this type.
class WifiInfo
{
public:
    virtual ~WifiInfo() = default;
    virtual QString gatewayAddress() const = 0;
};

class FakeWifiInfo : public WifiInfo
{
public:
    QString gatewayAddress() const override { return QStringLiteral("10.213.1.1"); }
};

// An unrelated interface, used only to show that a lookup with the wrong type gives nullptr.
class DeviceInfo
{
public:
    virtual ~DeviceInfo() = default;
};

} // namespace

TEST(PluginRegistry, OneRegistrarPerKeyReachingTheHostMessenger)
{
    auto [host, app] = BinaryMessenger::createPair();
    PluginRegistry registry(host.get());

    PluginRegistrar *deepLinks = registry.registrarForPlugin("DeepLinksPlugin");
    ASSERT_NE(deepLinks, nullptr);
    EXPECT_EQ(deepLinks->key(), QStringLiteral("DeepLinksPlugin"));
    EXPECT_EQ(deepLinks->messenger(), host.get());
    ASSERT_NE(registry.registrarForPlugin("WifiInfoPlugin"), nullptr);

    // A second request for an existing key is refused with nullptr instead of returning the same
    // registrar again.
    EXPECT_EQ(registry.registrarForPlugin("DeepLinksPlugin"), nullptr);
    EXPECT_EQ(registry.pluginKeys(), (QStringList{"DeepLinksPlugin", "WifiInfoPlugin"}));
    EXPECT_TRUE(registry.hasPlugin("WifiInfoPlugin"));
    EXPECT_FALSE(registry.hasPlugin("UrlOpenerPlugin"));
}

TEST(PluginRegistry, LooksPluginsUpByKeyAndType)
{
    auto [host, app] = BinaryMessenger::createPair();
    PluginRegistry registry(host.get());

    const auto wifi = std::make_shared<FakeWifiInfo>();
    ASSERT_TRUE(registry.registerPlugin<WifiInfo>("WifiInfoPlugin", wifi));
    // A duplicate key is refused and the first plugin stays.
    EXPECT_FALSE(registry.registerPlugin<WifiInfo>("WifiInfoPlugin", std::make_shared<FakeWifiInfo>()));

    const auto found = registry.plugin<WifiInfo>("WifiInfoPlugin");
    EXPECT_EQ(found.get(), wifi.get());
    EXPECT_EQ(found->gatewayAddress(), QStringLiteral("10.213.1.1"));
    // Asking for another type or an unknown key gives nothing.
    EXPECT_EQ(registry.plugin<DeviceInfo>("WifiInfoPlugin"), nullptr);
    // Even the object's own concrete type misses, because lookup goes by the type given at
    // registration, which is WifiInfo here.
    EXPECT_EQ(registry.plugin<FakeWifiInfo>("WifiInfoPlugin"), nullptr);
    EXPECT_EQ(registry.plugin<WifiInfo>("OtherPlugin"), nullptr);

    // A registrar without a published object is known but has no plugin to give.
    ASSERT_NE(registry.registrarForPlugin("SplashScreenPlugin"), nullptr);
    EXPECT_EQ(registry.plugin<WifiInfo>("SplashScreenPlugin"), nullptr);
}
