#pragma once

#include "cubit/onboarding_cubit/onboarding_state.h"

#include <QList>
#include <QString>

namespace app {

class AppLocalizations;

// The pictures of the onboarding pages and of the scan page's introduction.
namespace onboardingImages {
inline const QString welcome = QStringLiteral(":/assets/img/onboarding/welcome.svg");
inline const QString gettingStarted = QStringLiteral(":/assets/img/onboarding/getting-started.svg");
inline const QString addDevice = QStringLiteral(":/assets/img/onboarding/add-device.svg");
inline const QString selectDevice = QStringLiteral(":/assets/img/onboarding/select-device.svg");
inline const QString wakeUpDevice = QStringLiteral(":/assets/img/onboarding/wake-up-device.svg");
inline const QString scanNetwork = QStringLiteral(":/assets/img/onboarding/scan-network.svg");
} // namespace onboardingImages

class OnboardingFactory
{
public:
    // The five onboarding pages in the language of `localizations`: four with
    // Next and Skip, the last with Get started alone.
    static QList<OnboardingStepContent> onboardingSteps(const AppLocalizations &localizations);
};

} // namespace app
