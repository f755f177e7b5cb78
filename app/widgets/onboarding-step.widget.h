#pragma once

#include "constants/app-theme.h"
#include "cubit/onboarding_cubit/onboarding_state.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace app {

class CubitProvider;
class GradientButton;
class SvgImage;
class TextButton;

struct OnboardingStepStyle
{
    int gapLarge; // above the title and each button
    int gapSmall; // between title and text
    qreal titleFontSize;
    qreal textFontSize;
    qreal skipFontSize;
    int brandWeight; // the brand name in a title
};

namespace styles {
inline const OnboardingStepStyle onboardingStep{
    .gapLarge = 24,
    .gapSmall = 5,
    .titleFontSize = 20,
    .textFontSize = 16,
    .skipFontSize = 14,
    .brandWeight = 600,
};
} // namespace styles

// One page of the onboarding (also the scan page's introduction): a picture
// that may shrink when space is short, a title, a centred text, then the
// gradient button and the Skip text when the content asks for them. The texts
// are those of `content`; the colours are the theme's in force, so the page
// follows a change of appearance. Button and Skip play the selection click,
// then call `onButtonPress` and `onSkip`.
class OnboardingStep final : public QWidget
{
    Q_OBJECT

public:
    OnboardingStep(CubitProvider &cubits, OnboardingStepContent content, std::function<void()> onButtonPress = {},
                   std::function<void()> onSkip = {}, QWidget *parent = nullptr,
                   const OnboardingStepStyle &style = styles::onboardingStep);

    const OnboardingStepContent &content() const { return _content; }
    SvgImage *image() const { return _image; }
    QLabel *title() const { return _title; }
    QLabel *description() const { return _description; }
    // Null when the content has none.
    GradientButton *button() const { return _button; }
    TextButton *skipButton() const { return _skip; }

    // The title as rich text in the colours of `theme`.
    static QString titleHtml(const QList<OnboardingTitleRun> &runs, const AppTheme &theme, int brandWeight);

private:
    void applyTheme(const AppTheme &theme);

    CubitProvider &_cubits;
    OnboardingStepContent _content;
    OnboardingStepStyle _style;
    SvgImage *_image;
    QLabel *_title;
    QLabel *_description;
    GradientButton *_button = nullptr;
    TextButton *_skip = nullptr;
};

} // namespace app
