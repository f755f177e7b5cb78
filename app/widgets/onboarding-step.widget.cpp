/*
 * Builds one onboarding page as a single centred column: picture, title, description, then the
 * optional gradient button and Skip text. The content is copied in once and never changes
 * afterwards. Only colours change later, through the theme subscription set up at the end of the
 * constructor, which calls applyTheme for each theme state. The title is rebuilt as HTML by
 * titleHtml on every theme change, so its run colours follow the theme, while the description and
 * Skip take the secondary text colour.
 */
#include "widgets/onboarding-step.widget.h"

#include "constants/app-colors.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "main/cubit-provider.h"
#include "platform/bloc/Bloc.h"
#include "platform/plugins/haptics/Haptics.h"
#include "widgets/app-fonts.h"
#include "widgets/gradient-button.widget.h"
#include "widgets/overlay-buttons.h"
#include "widgets/svg-image.widget.h"
#include "widgets/text-button.widget.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

OnboardingStep::OnboardingStep(CubitProvider &cubits, OnboardingStepContent content,
                               std::function<void()> onButtonPress, std::function<void()> onSkip, QWidget *parent,
                               const OnboardingStepStyle &style)
    : QWidget(parent)
    , _cubits(cubits)
    , _content(std::move(content))
    , _style(style)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The stretches at the top and bottom share the leftover height equally, so the whole block
    // stays vertically centred on the page.
    column->addStretch();

    _image = new SvgImage(_content.image, _content.imageWidth);
    // A flexible slot: the picture gives way first when the page is short.
    _image->setFlexibleHeight(true);
    // Maximum lets the picture shrink below its hint but never grow past it, so it gives up height
    // before the texts and buttons do.
    _image->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    column->addWidget(_image);

    column->addSpacing(style.gapLarge);
    _title = new QLabel;
    _title->setTextFormat(Qt::RichText);
    _title->setFont(textFont(style.titleFontSize));
    _title->setAlignment(Qt::AlignHCenter);
    _title->setWordWrap(true);
    column->addWidget(_title);
    column->addSpacing(style.gapSmall);
    _description = new QLabel(_content.description);
    _description->setFont(textFont(style.textFontSize));
    _description->setAlignment(Qt::AlignHCenter);
    _description->setWordWrap(true);
    column->addWidget(_description);

    if (_content.showNextButton) {
        column->addSpacing(style.gapLarge);
        _button = new GradientButton(_content.buttonText, nullptr, styles::overlayGradientButton);
        column->addWidget(_button, 0, Qt::AlignHCenter);
        // The callback is moved into the lambda and may be empty; in that case a tap only plays
        // the selection click.
        connect(_button, &QAbstractButton::clicked, this, [this, press = std::move(onButtonPress)] {
            _cubits.haptics().selectionClick();
            if (press)
                press();
        });
    }
    if (_content.showSkipButton) {
        column->addSpacing(style.gapLarge);
        _skip = new TextButton(_content.skipText, QColor(), style.skipFontSize, {});
        column->addWidget(_skip, 0, Qt::AlignHCenter);
        connect(_skip, &QAbstractButton::clicked, this, [this, skip = std::move(onSkip)] {
            _cubits.haptics().selectionClick();
            if (skip)
                skip();
        });
    }
    column->addStretch();

    // This comes after every label is created because applyTheme writes to _title, _description
    // and, when present, _skip.
    platform::bloc::builder(_cubits.get<ThemeCubit>(), this,
                            [this](const ThemeState &state) { applyTheme(state.theme); });
}

// Emits one span per run, in order. Plain runs take the theme's text colour, and Brand runs take
// brand blue at brandWeight. Each run's text is HTML-escaped, so markup characters in a
// translation show literally. An empty list gives an empty paragraph.
QString OnboardingStep::titleHtml(const QList<OnboardingTitleRun> &runs, const AppTheme &theme, int brandWeight)
{
    QString html;
    for (const OnboardingTitleRun &run : runs) {
        switch (run.kind) {
        case OnboardingTitleRun::Kind::Plain:
            html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                        .arg(theme.textColor.name(QColor::HexArgb), run.text.toHtmlEscaped());
            break;
        case OnboardingTitleRun::Kind::Brand:
            html += QStringLiteral("<span style=\"color:%1; font-weight:%2\">%3</span>")
                        .arg(QColor::fromRgba(colors::brandBlue).name(QColor::HexArgb))
                        .arg(brandWeight)
                        .arg(run.text.toHtmlEscaped());
            break;
        }
    }
    // Keeps the trailing space of "Welcome to " before the brand name.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(html);
}

// Runs for each theme state. It rebuilds the title HTML and recolours the description through its
// palette.
void OnboardingStep::applyTheme(const AppTheme &theme)
{
    _title->setText(titleHtml(_content.title, theme, _style.brandWeight));
    QPalette palette = _description->palette();
    palette.setColor(QPalette::WindowText, theme.secondaryTextColor);
    _description->setPalette(palette);
    // _skip is null when the content has no Skip, so that page has nothing more to recolour.
    if (_skip)
        _skip->setColor(theme.secondaryTextColor);
}

} // namespace app
