/*
 * Keeps analytics and crash-report collection in step with the consent status. The constructor
 * applies the start-up status. Each new status switches collection first, then starts a detached
 * store through the user service, then publishes the new state. The store is never awaited, so
 * collection and the published state can run ahead of what is stored until the store ends or
 * fails.
 */
#include "cubit/privacy_policy_cubit/privacy_policy_cubit.h"

#include "platform/coro/StartDetached.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/analytics/CrashReporting.h"
#include "services/user.service.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>

#include <exception>
#include <stdexcept>
#include <utility>

Q_LOGGING_CATEGORY(lcPrivacyPolicy, "pelzu.privacy")

namespace app {

namespace {

// Validates before _services is set, so a missing service throws from the constructor instead of
// at first use; it returns its argument so it can sit in the member initialiser.
const PrivacyPolicyCubit::Services &checked(const PrivacyPolicyCubit::Services &services)
{
    if (!services.users || !services.analytics || !services.crashReporting)
        throw std::invalid_argument("PrivacyPolicyCubit needs the user service, analytics and crash reporting");
    return services;
}

// Runs on by itself; the cubit never waits for the store.
QCoro::Task<> storeStatus(std::shared_ptr<UserService> users, PrivacyPolicyStatus status)
{
    try {
        // The coroutine holds its own copy of the user service pointer, so the store does not
        // depend on the cubit's members.
        co_await users->setPrivacyPolicyStatus(status);
    } catch (const std::exception &error) {
        // Only std::exception is caught; the status already published stays in force for this run.
        qCWarning(lcPrivacyPolicy) << "consent not stored, asked again next start:" << error.what();
    }
}

} // namespace

PrivacyPolicyCubit::PrivacyPolicyCubit(PrivacyPolicyState initialState, Services services, QObject *parent)
    : Cubit(initialState, parent)
    , _services(checked(services))
{
    // Run in the body, after checked() has validated _services, since it dereferences analytics
    // and crash reporting.
    _setAnalyticsEnabled(initialState.status);
}

PrivacyPolicyCubit::~PrivacyPolicyCubit() = default;

void PrivacyPolicyCubit::setIsOpen(bool isOpen)
{
    // Keeps the status and replaces only isOpen.
    emit(PrivacyPolicyState{.isOpen = isOpen, .status = state().status});
}

void PrivacyPolicyCubit::setPrivacyPolicyStatus(PrivacyPolicyStatus status)
{
    // Collection switches before the state is published, so a listener to the new state never sees
    // collection behind it.
    _setAnalyticsEnabled(status);
    platform::coro::startDetached(storeStatus(_services.users, status), this, lcPrivacyPolicy);
    emit(PrivacyPolicyState{.isOpen = state().isOpen, .status = status});
}

void PrivacyPolicyCubit::_setAnalyticsEnabled(PrivacyPolicyStatus status)
{
    bool enabled = false;
    // Every enumerator is listed with no default; enabled starts false, so any other value turns
    // collection off.
    switch (status) {
    case PrivacyPolicyStatus::ACCEPTED:
        enabled = true;
        break;
    case PrivacyPolicyStatus::REQUIRED:
    case PrivacyPolicyStatus::DECLINED:
        enabled = false;
        break;
    }
    _services.analytics->setAnalyticsCollectionEnabled(enabled);
    _services.crashReporting->setCollectionEnabled(enabled);
}

} // namespace app
