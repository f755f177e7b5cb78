/*
 * Builds the localised onboarding pages. page() fills in the shared Next and Skip defaults, and
 * onboardingSteps then turns the last page into the finishing one. The first title is split into a
 * plain run and a brand run, so the brand name can be styled on its own.
 */
#include "factories/onboarding.factory.h"

#include "lang/app-localizations.h"

namespace app {

namespace {

const QString brandName = QStringLiteral("Pelzu");

OnboardingStepContent page(QList<OnboardingTitleRun> title, const QString &description, const QString &image,
                           const AppLocalizations &l10n)
{
    return OnboardingStepContent{.title = std::move(title),
                                 .description = description,
                                 .buttonText = l10n.nextButton(),
                                 .skipText = l10n.skipButton(),
                                 .image = image,
                                 .imageWidth = std::nullopt,
                                 .showSkipButton = true,
                                 .showNextButton = true,
                                 .action = OnboardingStepContent::Action::NextPage};
}

// Wraps a whole title as one plain run, for titles with no brand part.
QList<OnboardingTitleRun> plain(const QString &text)
{
    return {OnboardingTitleRun{text, OnboardingTitleRun::Kind::Plain}};
}

} // namespace

QList<OnboardingStepContent> OnboardingFactory::onboardingSteps(const AppLocalizations &l10n)
{
    using Run = OnboardingTitleRun;
    // Built as a normal page, then overridden: Get started replaces Next, Skip is hidden, and the
    // action becomes Finish, so its button ends onboarding instead of turning the page.
    OnboardingStepContent last =
        page(plain(l10n.wakeUpADevice()), l10n.onboardingWakeUpDeviceText(), onboardingImages::wakeUpDevice, l10n);
    last.buttonText = l10n.getStartedButton();
    last.showSkipButton = false;
    last.action = OnboardingStepContent::Action::Finish;
    // The list order is the page order: index 0 is the welcome page and index 4 the finishing one.
    return {
        page({Run{l10n.welcomeTo(), Run::Kind::Plain}, Run{brandName, Run::Kind::Brand}}, l10n.onboardingWelcomeText(),
             onboardingImages::welcome, l10n),
        page(plain(l10n.gettingStarted()), l10n.onboardingGettingStartedText(), onboardingImages::gettingStarted, l10n),
        page(plain(l10n.addADevice()), l10n.onboardingAddDeviceText(), onboardingImages::addDevice, l10n),
        page(plain(l10n.selectADevice()), l10n.onboardingSelectDeviceText(), onboardingImages::selectDevice, l10n),
        last,
    };
}

} // namespace app
