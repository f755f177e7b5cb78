#pragma once

#include "platform/bloc/CubitBase.h"

#include <concepts>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace platform::plugins {
class Analytics;
class Appearance;
class Haptics;
class StoreReview;
class UrlOpener;
} // namespace platform::plugins

namespace app {

class ScanNetworkDevicesCubit;
class WindowMetrics;

// The plugins the screens and their cubits use for feedback, handed out next
// to the cubits so that widgets never reach for a global from an event handler.
struct UiPlugins
{
    std::shared_ptr<platform::plugins::Haptics> haptics = nullptr;
    std::shared_ptr<platform::plugins::Analytics> analytics = nullptr;
    std::shared_ptr<platform::plugins::UrlOpener> urlOpener = nullptr;
    std::shared_ptr<platform::plugins::Appearance> appearance = nullptr;
    // The menu's review row and the device commands' review prompt.
    std::shared_ptr<platform::plugins::StoreReview> storeReview = nullptr;
    // What the keyboard cubit follows.
    std::shared_ptr<WindowMetrics> windowMetrics = nullptr;
};

// What the screens make or start from the services without holding them:
// start-up (pageFactories in main/app-cubits.h) binds the services in.
struct PageFactories
{
    // A scan cubit for one visit of the scan page.
    std::function<std::unique_ptr<ScanNetworkDevicesCubit>()> makeScanCubit = nullptr;
    // What leaving the onboarding asks for: one ping of the gateway, not waited for.
    std::function<void()> requestLocalNetworkPermission = nullptr;
};

// Raised by CubitProvider::get for a cubit nobody provides, and for a cubit
// whose creation needs itself; by a plugin or factory accessor for one the
// provider was made without.
class CubitLookupError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// Holds the application's long-lived cubits, the plugins the screens use and
// the factories for what a screen makes of its own. It holds no service: the
// cubits' factories keep the services they make cubits with (start-up binds
// them in, see provideAppCubits), so a screen handed the provider reaches the
// stores only through a cubit.
//
// Every cubit is registered with a factory, in start-up order, and made the
// first time something looks it up; a factory may look up other cubits, which
// are then made first. The provider owns what its factories make and destroys
// it last-made first, before the factories (and the services they keep); a
// cubit handed in with provideValue stays its owner's.
//
// Screens receive the provider by reference in their constructor and keep it
// (it outlives every widget):
//
//     InputField(CubitProvider &cubits, ...)
//     bloc::builder(cubits.get<ThemeCubit>(), this, [this](const ThemeState &s) { applyTheme(s.theme); });
//     cubits.haptics().selectionClick();
//
// A screen that makes a short-lived cubit of its own asks the provider's factory:
//
//     std::unique_ptr<ScanNetworkDevicesCubit> scan = cubits.makeScanCubit();
//
// Tests build a provider with the plugins and cubits they need (TestCubits
// registers the application's cubits over the services a test gives):
//
//     CubitProvider cubits(UiPlugins{.haptics = recordingHaptics});
//     cubits.provide<ThemeCubit>([](CubitProvider &) { return std::make_unique<ThemeCubit>(Brightness::Dark); });
class CubitProvider final
{
public:
    // Plugins and factories left null are missing: asking for one throws
    // CubitLookupError, so a test gives only what its cubits and widgets use.
    explicit CubitProvider(UiPlugins plugins = {}, PageFactories factories = {});
    ~CubitProvider();
    CubitProvider(const CubitProvider &) = delete;
    CubitProvider &operator=(const CubitProvider &) = delete;

    // Registers how to make C. A registration of a C not yet made is replaced
    // in place; replacing one already made is refused (CubitLookupError).
    template <typename C, typename Factory>
    requires std::derived_from<C, platform::bloc::CubitBase> &&
        std::convertible_to<std::invoke_result_t<Factory &, CubitProvider &>, std::unique_ptr<C>>
    void provide(Factory create)
    {
        registerFactory(typeid(C), [create = std::move(create)](CubitProvider &provider) mutable {
            std::unique_ptr<platform::bloc::CubitBase> cubit = std::unique_ptr<C>(create(provider));
            return cubit;
        });
    }

    // Hands out `cubit`, which its owner keeps alive for as long as the provider lives.
    template <typename C>
    requires std::derived_from<C, platform::bloc::CubitBase>
    void provideValue(C &cubit) { registerValue(typeid(C), cubit); }

    // The C, made now if this is its first lookup. Throws CubitLookupError when
    // no C is provided.
    template <typename C>
    requires std::derived_from<C, platform::bloc::CubitBase> C &get() { return static_cast<C &>(lookUp(typeid(C))); }

    // Whether a C is provided, and whether it exists already.
    template <typename C> bool provides() const { return find(typeid(C)) != nullptr; }
    template <typename C> bool isCreated() const
    {
        const Entry *entry = find(typeid(C));
        return entry && entry->cubit;
    }

    platform::plugins::Haptics &haptics() const { return *required(_plugins.haptics, "haptics"); }
    platform::plugins::Analytics &analytics() const { return *required(_plugins.analytics, "analytics"); }
    platform::plugins::UrlOpener &urlOpener() const { return *required(_plugins.urlOpener, "URL opener"); }
    platform::plugins::Appearance &appearance() const { return *required(_plugins.appearance, "appearance"); }
    // The same, shared, for a cubit that keeps them.
    const UiPlugins &plugins() const { return _plugins; }

    // A new scan cubit, the scan page's own.
    std::unique_ptr<ScanNetworkDevicesCubit> makeScanCubit() const;
    // Starts the local-network request and returns at once; without a way to
    // ask (a test that gives none) it does nothing.
    void requestLocalNetworkPermission() const;

    // `thing`, or CubitLookupError naming `what` when the provider was made without it.
    template <typename T> static const std::shared_ptr<T> &required(const std::shared_ptr<T> &thing, const char *what)
    {
        if (!thing)
            throw CubitLookupError(std::string("not provided: ") + what);
        return thing;
    }

private:
    using Factory = std::function<std::unique_ptr<platform::bloc::CubitBase>(CubitProvider &)>;

    struct Entry
    {
        std::type_index type;
        Factory create;                             // empty for a value handed in
        platform::bloc::CubitBase *cubit = nullptr; // once made or handed in
        bool creating = false;
    };

    void registerFactory(std::type_index type, Factory create);
    void registerValue(std::type_index type, platform::bloc::CubitBase &cubit);
    Entry &replaceable(std::type_index type);
    platform::bloc::CubitBase &lookUp(std::type_index type);
    const Entry *find(std::type_index type) const;

    UiPlugins _plugins;
    PageFactories _factories;
    // The factories, and the services they keep, go after the cubits made from them:
    // members go in reverse order, and the destructor empties _owned first anyway.
    std::vector<Entry> _entries;                                    // registration order
    std::vector<std::unique_ptr<platform::bloc::CubitBase>> _owned; // creation order
};

} // namespace app
