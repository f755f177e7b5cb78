/*
 * Keeps one Entry per cubit type in registration order, found by a linear search on the
 * type_index. lookUp makes a cubit on first request through its factory and stores it in _owned.
 * While the factory runs, the entry is marked as creating, so a factory that asks for its own
 * cubit throws. replaceable refuses to re-register a type that is already made or being made.
 */
#include "main/cubit-provider.h"

#include "cubit/scan_network_devices_cubit/scan_network_devices_cubit.h"
#include "main/gui-window-metrics.h"

#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/appearance/Appearance.h"
#include "platform/plugins/haptics/Haptics.h"
#include "platform/plugins/store_review/StoreReview.h"
#include "platform/plugins/url_opener/UrlOpener.h"

#include <QScopeGuard>

#include <algorithm>
#include <string>

namespace app {

namespace {

// type_info::name is implementation-defined, so the text may be a mangled name.
std::string nameOf(std::type_index type)
{
    return type.name();
}

} // namespace

CubitProvider::CubitProvider(UiPlugins plugins, PageFactories factories)
    : _plugins(std::move(plugins))
    , _factories(std::move(factories))
{
}

// Popping from the back destroys each cubit before the ones made earlier, which it may depend on.
CubitProvider::~CubitProvider()
{
    // A cubit may hold on to the ones made before it (made for it), never to later ones.
    while (!_owned.empty())
        _owned.pop_back();
}

std::unique_ptr<ScanNetworkDevicesCubit> CubitProvider::makeScanCubit() const
{
    // Checked so a missing factory raises CubitLookupError rather than calling an empty
    // std::function.
    if (!_factories.makeScanCubit)
        throw CubitLookupError("not provided: scan cubit factory");
    return _factories.makeScanCubit();
}

void CubitProvider::requestLocalNetworkPermission() const
{
    if (_factories.requestLocalNetworkPermission)
        _factories.requestLocalNetworkPermission();
}

void CubitProvider::registerFactory(std::type_index type, Factory create)
{
    // Only the factory changes; `cubit` stays null, because replaceable has already refused a type
    // that was made.
    replaceable(type).create = std::move(create);
}

void CubitProvider::registerValue(std::type_index type, platform::bloc::CubitBase &cubit)
{
    Entry &entry = replaceable(type);
    // An entry with no factory and a set `cubit` is a value, so lookUp returns it straight away.
    entry.create = nullptr;
    entry.cubit = &cubit;
}

CubitProvider::Entry &CubitProvider::replaceable(std::type_index type)
{
    const auto it = std::find_if(_entries.begin(), _entries.end(), [type](const Entry &e) { return e.type == type; });
    if (it == _entries.end())
        return _entries.emplace_back(Entry{type, nullptr});
    // A type that is made, handed in, or being made cannot be registered again, because something
    // may already hold a reference to its cubit.
    if (it->cubit || it->creating)
        throw CubitLookupError("cubit already in use, cannot be provided again: " + nameOf(type));
    return *it;
}

platform::bloc::CubitBase &CubitProvider::lookUp(std::type_index type)
{
    const auto index = [this, type] {
        const auto it =
            std::find_if(_entries.begin(), _entries.end(), [type](const Entry &e) { return e.type == type; });
        if (it == _entries.end())
            throw CubitLookupError("no cubit provided: " + nameOf(type));
        return std::size_t(it - _entries.begin());
    }();
    // Values and already-made cubits return here, so `create` is called only on factory entries
    // that have not been made.
    if (_entries[index].cubit)
        return *_entries[index].cubit;
    if (_entries[index].creating)
        throw CubitLookupError("cubit needs itself to be made: " + nameOf(type));

    // The factory may look up (and so register and make) others: hold on by index, not by reference.
    _entries[index].creating = true;
    // Cleared however the factory ends, so a failed creation can be retried.
    const auto created = qScopeGuard([this, index] { _entries[index].creating = false; });
    std::unique_ptr<platform::bloc::CubitBase> made = _entries[index].create(*this);
    if (!made)
        throw CubitLookupError("factory made no cubit: " + nameOf(type));
    platform::bloc::CubitBase *cubit = made.get();
    // Owned before it is recorded, so the cubit is not leaked if recording it fails.
    _owned.push_back(std::move(made));
    _entries[index].cubit = cubit;
    return *cubit;
}

const CubitProvider::Entry *CubitProvider::find(std::type_index type) const
{
    const auto it = std::find_if(_entries.begin(), _entries.end(), [type](const Entry &e) { return e.type == type; });
    return it == _entries.end() ? nullptr : &*it;
}

} // namespace app
