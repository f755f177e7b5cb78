#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace app {

// The page to show, and whether the pager must move there itself (start-up,
// Next, an indicator tap) or already stands there (a swipe).
struct OnboardingPageState
{
    int page = 0;
    bool animate = true;

    friend bool operator==(const OnboardingPageState &, const OnboardingPageState &) = default;
};

// One stretch of a title: plain text in the theme's text colour, or the brand
// name in brand blue and semi-bold.
struct OnboardingTitleRun
{
    enum class Kind { Plain, Brand };

    QString text;
    Kind kind = Kind::Plain;

    friend bool operator==(const OnboardingTitleRun &, const OnboardingTitleRun &) = default;
};

// What one onboarding page says, in the language it was made in. The colours
// are the theme's at paint time, so the pages follow a change of appearance.
struct OnboardingStepContent
{
    // What the page's main button does.
    enum class Action { NextPage, Finish };

    QList<OnboardingTitleRun> title;
    QString description;
    QString buttonText;
    QString skipText;
    QString image; // resource path of the picture
    std::optional<qreal> imageWidth;
    bool showSkipButton = true;
    bool showNextButton = true;
    Action action = Action::NextPage;

    friend bool operator==(const OnboardingStepContent &, const OnboardingStepContent &) = default;
};

struct OnboardingState
{
    OnboardingPageState pageState;
    bool isOpen = false;
    QList<OnboardingStepContent> steps; // empty until the overlay first builds
    bool onboardingComplete = false;

    friend bool operator==(const OnboardingState &, const OnboardingState &) = default;
};

} // namespace app
