#pragma once

#include "cubit/privacy_policy_cubit/privacy_policy_state.h"
#include "platform/bloc/Cubit.h"

#include <memory>

namespace platform::plugins {
class Analytics;
class CrashReporting;
} // namespace platform::plugins

namespace app {

class UserService;

// Holds the consent to usage analytics and crash reports, and switches the
// collection of both on exactly while the status is ACCEPTED.
class PrivacyPolicyCubit final : public platform::bloc::Cubit<PrivacyPolicyState>
{
public:
    struct Services
    {
        std::shared_ptr<UserService> users;
        std::shared_ptr<platform::plugins::Analytics> analytics;
        std::shared_ptr<platform::plugins::CrashReporting> crashReporting;
    };

    // `initialState` is what start-up read (open exactly when the status is
    // REQUIRED); collection follows its status at once. Every service is needed.
    PrivacyPolicyCubit(PrivacyPolicyState initialState, Services services, QObject *parent = nullptr);
    ~PrivacyPolicyCubit() override;

    void setIsOpen(bool isOpen);

    // Switches collection, stores the status in the background and publishes it.
    // A store that fails is logged; the choice holds for this run, and the
    // next start finds the earlier status and asks again.
    void setPrivacyPolicyStatus(PrivacyPolicyStatus status);

private:
    void _setAnalyticsEnabled(PrivacyPolicyStatus status);

    Services _services;
};

} // namespace app
