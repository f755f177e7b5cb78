#pragma once

#include "cubit/onboarding_cubit/onboarding_state.h"
#include "platform/bloc/Cubit.h"

#include <memory>

namespace app {

class UserService;

// The first-run onboarding overlay: the page shown, whether it is open, its
// pages, and whether onboarding has been completed.
class OnboardingCubit final : public platform::bloc::Cubit<OnboardingState>
{
public:
    // Starts on page 0, open unless `onboardingComplete` (the stored flag).
    // `users` (needed) stores the flag when onboarding ends.
    OnboardingCubit(bool onboardingComplete, std::shared_ptr<UserService> users, QObject *parent = nullptr);
    ~OnboardingCubit() override;

    void setSteps(QList<OnboardingStepContent> steps);
    void setIsOpen(bool isOpen);
    // Stores the flag in the background (a failure is logged; the next start
    // then shows onboarding again) and publishes it.
    void setOnboardingComplete(bool complete);
    void goToPage(OnboardingPageState pageState);

private:
    std::shared_ptr<UserService> _users;
};

} // namespace app
