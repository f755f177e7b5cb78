#pragma once

#include "types/device-group.h"
#include "types/device.h"
#include "types/privacy-policy-status.h"

#include <QList>

namespace app {

class AppLocalizations;
class CubitProvider;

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
// with and the services and plugins the provider holds. A cubit whose service
// the provider lacks fails its lookup with CubitLookupError. `localizations`
// (the language in force at start-up) must outlive the provider.
void provideAppCubits(CubitProvider &provider, StartupLoads loads, const AppLocalizations &localizations);

} // namespace app
