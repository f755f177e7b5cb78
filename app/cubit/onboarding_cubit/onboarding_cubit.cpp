/*
 * Holds the onboarding overlay's state: the page, whether it is open, the step contents and the
 * complete flag. Each setter copies the current state, changes one field and emits the copy, so
 * the other fields carry over. setOnboardingComplete also stores the flag in a detached task that
 * never delays the emit.
 */
#include "cubit/onboarding_cubit/onboarding_cubit.h"

#include "platform/coro/StartDetached.h"
#include "services/user.service.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>

#include <exception>
#include <stdexcept>
#include <utility>

Q_LOGGING_CATEGORY(lcOnboarding, "pelzu.onboarding")

namespace app {

namespace {

std::shared_ptr<UserService> checked(std::shared_ptr<UserService> users)
{
    // Rejected at construction so setOnboardingComplete can always start the store.
    if (!users)
        throw std::invalid_argument("OnboardingCubit needs the user service");
    return users;
}

// Runs on by itself; the overlay never waits for the store.
QCoro::Task<> storeComplete(std::shared_ptr<UserService> users, bool complete)
{
    // A failed store is only logged; the state already published keeps the new value.
    try {
        co_await users->setOnboardingComplete(complete);
    } catch (const std::exception &error) {
        qCWarning(lcOnboarding) << "onboarding flag not stored, shown again next start:" << error.what();
    }
}

} // namespace

// The overlay starts open exactly when onboarding is incomplete, at page 0, animated, with no
// steps until setSteps.
OnboardingCubit::OnboardingCubit(bool onboardingComplete, std::shared_ptr<UserService> users, QObject *parent)
    : Cubit(OnboardingState{.pageState = {.page = 0, .animate = true},
                            .isOpen = !onboardingComplete,
                            .steps = {},
                            .onboardingComplete = onboardingComplete},
            parent)
    , _users(checked(std::move(users)))
{
}

OnboardingCubit::~OnboardingCubit() = default;

void OnboardingCubit::setSteps(QList<OnboardingStepContent> steps)
{
    OnboardingState next = state();
    next.steps = std::move(steps);
    emit(std::move(next));
}

void OnboardingCubit::setIsOpen(bool isOpen)
{
    OnboardingState next = state();
    next.isOpen = isOpen;
    emit(std::move(next));
}

void OnboardingCubit::setOnboardingComplete(bool complete)
{
    // Started before the emit, yet the emit does not wait: listeners see the new flag at once.
    platform::coro::startDetached(storeComplete(_users, complete), this, lcOnboarding);
    OnboardingState next = state();
    next.onboardingComplete = complete;
    emit(std::move(next));
}

void OnboardingCubit::goToPage(OnboardingPageState pageState)
{
    OnboardingState next = state();
    // The page and its animate flag are replaced together, so a non-animated jump must pass
    // animate false itself.
    next.pageState = pageState;
    emit(std::move(next));
}

} // namespace app
