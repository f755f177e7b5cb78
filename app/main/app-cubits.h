#pragma once

#include "types/device-group.h"
#include "types/device.h"
#include "types/privacy-policy-status.h"

#include <QList>

namespace app {

class AppLocalizations;
class CubitProvider;
struct AppServices;
struct PageFactories;
struct UiPlugins;

// What start-up has loaded before the cubits that hold it are made.
struct StartupLoads
{
    QList<DevicePtr> devices;  // storage order; the first is selected
    QList<DeviceGroup> groups; // by name
    bool onboardingComplete = false;
    PrivacyPolicyStatus privacyPolicyStatus = PrivacyPolicyStatus::REQUIRED;
};

// Registers the application's long-lived cubits with `provider`, in start-up
// order; each is made on its first lookup, from `loads`, the cubits it works
// with, the plugins the provider holds and `services`, whose factories keep
// the ones they use. A cubit whose service or plugin is missing (null) fails
// its lookup with CubitLookupError. `localizations` (the language in force at
// start-up) must outlive the provider.
void provideAppCubits(CubitProvider &provider, const AppServices &services, StartupLoads loads,
                      const AppLocalizations &localizations);

// What the screens make from `services` and `plugins` (a scan cubit, the
// local-network request), for the provider; each keeps the services it uses.
PageFactories pageFactories(const AppServices &services, const UiPlugins &plugins);

} // namespace app
