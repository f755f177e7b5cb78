#pragma once

#include "constants/app-theme.h"
#include "cubit/privacy_policy_cubit/privacy_policy_state.h"
#include "widgets/slide-overlay.widget.h"

#include <QPointer>

class QLabel;
class QVBoxLayout;

namespace platform::ui {
class FadingEdgeScrollArea;
}

namespace app {

class AppLocalizations;
class AppSwitch;
class CubitProvider;
class GradientButton;
class IconButton;
class MarkdownText;
class SvgImage;
class TextButton;

// Sizes of the consent sheet.
struct PrivacyPolicyMenuStyle
{
    int closeLeft;     // the close button's distance from the left edge
    int closeBox;      // its round surface
    int closeIconSize; // its icon
    int contentMaxWidth;
    int gapLarge;  // between most parts
    int gapTitle;  // under the title
    int switchGap; // between the consent text and the switch
    qreal titleFontSize;
    qreal noteFontSize;
    qreal bodyFontSize;
};

namespace styles {
inline const PrivacyPolicyMenuStyle privacyPolicyMenu{
    .closeLeft = 10,
    .closeBox = 66,
    .closeIconSize = 42,
    .contentMaxWidth = 300,
    .gapLarge = 24,
    .gapTitle = 20,
    .switchGap = 10,
    .titleFontSize = 20,
    .noteFontSize = 12,
    .bodyFontSize = 14,
};
} // namespace styles

// The full-screen consent sheet that slides up from the bottom. On the first
// run (status REQUIRED) it stands open from the start and offers Accept and
// Decline; opened later from the menu it has a close button and a switch.
// Follows PrivacyPolicyCubit (open flag, status), ThemeCubit and MenuCubit
// (for the screen view it reports when it closes), all from `cubits`;
// `localizations` must outlive it. The home screen stacks it above the menu.
class PrivacyPolicyMenu final : public SlideOverlay
{
    Q_OBJECT

public:
    PrivacyPolicyMenu(CubitProvider &cubits, const AppLocalizations &localizations, QWidget *parent = nullptr,
                      const PrivacyPolicyMenuStyle &style = styles::privacyPolicyMenu);
    ~PrivacyPolicyMenu() override;

    // The privacy-policy page: the website's host with "/privacy-policy".
    static QString privacyPolicyUrl(const QString &websiteUrl);

    // The parts, for tests and the home screen.
    IconButton *closeButton() const { return _close; }
    GradientButton *acceptButton() const { return _accept; }
    TextButton *declineButton() const { return _decline; }
    AppSwitch *consentSwitch() const { return _switch; }
    MarkdownText *title() const { return _title; }
    MarkdownText *explanation() const { return _text; }
    platform::ui::FadingEdgeScrollArea *scrollArea() const { return _scroll; }
    SvgImage *image() const { return _image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _openMenu();
    void _closeMenu();
    void showStatus(PrivacyPolicyStatus status);
    void applyTheme(const AppTheme &theme);
    void accept();
    void decline();
    void switched(bool on);

    CubitProvider &_cubits;
    const AppLocalizations &_localizations;
    PrivacyPolicyMenuStyle _style;
    AppTheme _theme;

    QWidget *_closeRow;
    IconButton *_close;
    platform::ui::FadingEdgeScrollArea *_scroll;
    SvgImage *_image;
    MarkdownText *_title;
    MarkdownText *_text;
    QLabel *_note;
    QWidget *_decision; // Accept and Decline
    GradientButton *_accept;
    TextButton *_decline;
    QWidget *_switchRow;
    QLabel *_switchLabel;
    AppSwitch *_switch;
};

} // namespace app
