/*
 * Tests the privacy consent sheet against its cubit in two forms. On first run it shows Accept and
 * Decline. Opened later, it shows a close button and a consent switch. The tests check what each
 * choice stores, reports and turns on or off for analytics and crash reporting, as well as the
 * policy link, the picture's layout and the colours in both themes. Each test builds an
 * OverlayFixture with the status under test and constructs the sheet on its window. Before
 * checking, it drains queued reactions or settles animations. Stored choices are read back from
 * the user store, and collection is read from the recording analytics and crash-reporting fakes.
 */
#include "OverlayFixture.h"

#include "constants/app-colors.h"
#include "constants/app-theme.h"
#include "factories/pelzu-website-url.factory.h"
#include "platform/ui/FadingEdgeScrollArea.h"
#include "support/WaitForTask.h"
#include "widgets/app-switch.widget.h"
#include "widgets/gradient-button.widget.h"
#include "widgets/icon-button.widget.h"
#include "widgets/markdown-text.widget.h"
#include "widgets/privacy-policy-menu.widget.h"
#include "widgets/svg-image.widget.h"
#include "widgets/text-button.widget.h"

#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using app::PrivacyPolicyCubit;
using app::PrivacyPolicyMenu;
using app::PrivacyPolicyStatus;
using overlaytest::OverlayFixture;
using platform::plugins::Brightness;

// Where the sheet's picture is drawn, in the window's coordinates.
QRectF pictureOnWindow(const PrivacyPolicyMenu &sheet, const QWidget &window)
{
    // pictureRect is in the image widget's own coordinates. Shifting it by where that widget's
    // origin lands in the window makes it usable against window screenshots.
    const app::SvgImage *image = sheet.image();
    return image->pictureRect().translated(image->mapTo(&window, QPoint(0, 0)));
}

PrivacyPolicyStatus stored(OverlayFixture &f)
{
    // Reads what the user store holds by waiting on its task, so the checks see the persisted
    // status and not only the cubit's state.
    return testsupport::waitForTask(f.stores.users->privacyPolicyStatus());
}

TEST(ConsentSheetTest, FirstRunStandsOpenWithAcceptAndDeclineOnly)
{
    // A REQUIRED status is the first run: the sheet is open as soon as it is built.
    OverlayFixture f(PrivacyPolicyStatus::REQUIRED);
    PrivacyPolicyMenu sheet(f.cubits.provider, f.l10n, &f.window);
    // Only queued events are drained and no animation is run, yet progress is already 1.0.
    OverlayFixture::drain();

    EXPECT_EQ(sheet.progress(), 1.0);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.geometry(), f.window.rect());
    EXPECT_TRUE(sheet.acceptButton()->isVisible());
    EXPECT_TRUE(sheet.declineButton()->isVisible());
    EXPECT_FALSE(sheet.closeButton()->isVisible());
    EXPECT_FALSE(sheet.consentSwitch()->isVisible());
    // It was there from the start: no slide, nothing reported, nothing collected.
    EXPECT_TRUE(f.cubits.analytics->events.isEmpty());
    EXPECT_TRUE(f.cubits.analytics->screenViews.isEmpty());
    // Both kinds of collection stay off until the user makes a choice.
    EXPECT_FALSE(f.cubits.analytics->enabled);
    EXPECT_FALSE(f.crashes->enabled);
}

TEST(ConsentSheetTest, AcceptOrDeclineClosesStoresAndSwitchesCollection)
{
    struct Case
    {
        const char *name;
        bool accept;
        PrivacyPolicyStatus status;
        const char *event;
    };
    // Accept must store ACCEPTED and turn collection on; decline must store DECLINED and keep it
    // off.
    for (const Case &c : {Case{"accept", true, PrivacyPolicyStatus::ACCEPTED, "privacy_consent_accepted"},
                          Case{"decline", false, PrivacyPolicyStatus::DECLINED, "privacy_consent_declined"}}) {
        SCOPED_TRACE(c.name);
        OverlayFixture f(PrivacyPolicyStatus::REQUIRED);
        PrivacyPolicyMenu sheet(f.cubits.provider, f.l10n, &f.window);
        // The two buttons have different types, so both are cast to their common base for the
        // conditional.
        QAbstractButton *button = c.accept ? static_cast<QAbstractButton *>(sheet.acceptButton())
                                           : static_cast<QAbstractButton *>(sheet.declineButton());
        QTest::mouseClick(button, Qt::LeftButton);
        OverlayFixture::drain();

        EXPECT_EQ(f.cubits.haptics->played, QStringList{QStringLiteral("selectionClick")});
        // Exactly one event is logged per choice.
        ASSERT_EQ(f.cubits.analytics->events.size(), 1);
        EXPECT_EQ(f.cubits.analytics->events[0].name, QString::fromLatin1(c.event));
        // Logged before the choice switched collection.
        EXPECT_FALSE(f.cubits.analytics->events[0].collected);
        EXPECT_EQ(f.cubits.analytics->enabled, c.accept);
        EXPECT_EQ(f.crashes->enabled, c.accept);
        // The status must reach the store as well as the cubit.
        EXPECT_EQ(stored(f), c.status);
        const auto &state = f.cubits.provider.get<PrivacyPolicyCubit>().state();
        EXPECT_FALSE(state.isOpen);
        EXPECT_EQ(state.status, c.status);
        // Two closed states in a row: the sheet closes twice, the menu being shut.
        EXPECT_EQ(f.cubits.analytics->screenViews, (QStringList{QStringLiteral("Home"), QStringLiteral("Home")}));

        f.settle();
        // After the slide-out has run, the sheet is fully closed and hidden.
        EXPECT_EQ(sheet.progress(), 0.0);
        EXPECT_FALSE(sheet.isVisible());
    }
}

TEST(ConsentSheetTest, OpenedLaterItShowsTheSwitchWhichStoresWithoutClosing)
{
    // A DECLINED status starts with the sheet closed; it opens only through the cubit.
    OverlayFixture f(PrivacyPolicyStatus::DECLINED);
    PrivacyPolicyMenu sheet(f.cubits.provider, f.l10n, &f.window);
    auto &consent = f.cubits.provider.get<PrivacyPolicyCubit>();
    EXPECT_FALSE(sheet.isVisible());

    // Opening later needs a drain for the queued reaction and a settle for the slide.
    consent.setIsOpen(true);
    OverlayFixture::drain();
    f.settle();
    EXPECT_EQ(sheet.progress(), 1.0);
    EXPECT_EQ(f.cubits.analytics->eventNames(), QStringList{QStringLiteral("open_privacy_consent")});
    EXPECT_EQ(f.cubits.analytics->screenViews, QStringList{QStringLiteral("PrivacyConsentMenu")});
    EXPECT_TRUE(sheet.closeButton()->isVisible());
    EXPECT_TRUE(sheet.consentSwitch()->isVisible());
    EXPECT_FALSE(sheet.acceptButton()->isVisible());
    // The switch starts unchecked, matching the declined status.
    EXPECT_FALSE(sheet.consentSwitch()->isChecked());

    // Toggling stores ACCEPTED and turns both collectors on while the sheet stays open.
    QTest::mouseClick(sheet.consentSwitch(), Qt::LeftButton);
    OverlayFixture::drain();
    EXPECT_EQ(consent.state().status, PrivacyPolicyStatus::ACCEPTED);
    EXPECT_TRUE(consent.state().isOpen);
    EXPECT_EQ(stored(f), PrivacyPolicyStatus::ACCEPTED);
    EXPECT_TRUE(f.cubits.analytics->enabled);
    EXPECT_TRUE(f.crashes->enabled);
    // The still-open state opens the sheet again: reported again, it stays in place.
    EXPECT_EQ(f.cubits.analytics->eventNames(),
              (QStringList{QStringLiteral("open_privacy_consent"), QStringLiteral("privacy_consent_accepted"),
                           QStringLiteral("open_privacy_consent")}));
    // The sheet is reported as opened again, but its progress stays at 1.0, so it does not slide
    // in a second time.
    EXPECT_EQ(sheet.progress(), 1.0);

    // Toggling back stores DECLINED and turns both collectors off, again without closing.
    QTest::mouseClick(sheet.consentSwitch(), Qt::LeftButton);
    OverlayFixture::drain();
    EXPECT_EQ(stored(f), PrivacyPolicyStatus::DECLINED);
    EXPECT_FALSE(f.cubits.analytics->enabled);
    EXPECT_FALSE(f.crashes->enabled);
    EXPECT_TRUE(consent.state().isOpen);
}

TEST(ConsentSheetTest, CloseReportsTheMenuWhenItIsOpenUnderneath)
{
    // The screen reported on close is the menu's when the menu is open underneath, and Home
    // otherwise.
    for (const bool menuOpen : {true, false}) {
        SCOPED_TRACE(menuOpen);
        OverlayFixture f(PrivacyPolicyStatus::ACCEPTED);
        PrivacyPolicyMenu sheet(f.cubits.provider, f.l10n, &f.window);
        f.cubits.provider.get<app::MenuCubit>().setIsOpen(menuOpen);
        f.cubits.provider.get<PrivacyPolicyCubit>().setIsOpen(true);
        OverlayFixture::drain();
        f.settle();
        // Recordings from opening are cleared, so only the close is checked.
        f.cubits.haptics->played.clear();
        f.cubits.analytics->screenViews.clear();

        QTest::mouseClick(sheet.closeButton(), Qt::LeftButton);
        OverlayFixture::drain();
        EXPECT_EQ(f.cubits.haptics->played, QStringList{QStringLiteral("selectionClick")});
        EXPECT_FALSE(f.cubits.provider.get<PrivacyPolicyCubit>().state().isOpen);
        EXPECT_EQ(f.cubits.analytics->screenViews,
                  QStringList{menuOpen ? QStringLiteral("SlideOutMenu") : QStringLiteral("Home")});
        f.settle();
        EXPECT_FALSE(sheet.isVisible());
    }
}

TEST(ConsentSheetTest, ThePolicyLinkGoesToTheWebsitesHostAndOpensOnlyWhenItCan)
{
    // Only the path changes: scheme and host are kept and the path is replaced with the policy
    // page. The second pair shows that a port is kept and a deeper path is dropped.
    EXPECT_EQ(PrivacyPolicyMenu::privacyPolicyUrl(QStringLiteral("https://pelzu.app/linux")),
              QStringLiteral("https://pelzu.app/privacy-policy"));
    EXPECT_EQ(PrivacyPolicyMenu::privacyPolicyUrl(QStringLiteral("https://example.org:8443/a/b")),
              QStringLiteral("https://example.org:8443/privacy-policy"));

    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse);
        OverlayFixture f(PrivacyPolicyStatus::REQUIRED);
        f.cubits.urlOpener->refuseAll = refuse;
        PrivacyPolicyMenu sheet(f.cubits.provider, f.l10n, &f.window);
        // The link the explanation carries, tapped.
        const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
        // The explanation is rich text; the first href attribute in it gives the link target.
        const auto match = href.match(sheet.explanation()->text());
        ASSERT_TRUE(match.hasMatch());
        const QString target = match.captured(1);
        EXPECT_EQ(target, PrivacyPolicyMenu::privacyPolicyUrl(app::PelzuWebsiteUrlFactory::url()));
        // Emitting the label's signal stands in for a tap, with no need to find where the link is
        // drawn.
        Q_EMIT sheet.explanation()->linkActivated(target);
        // The opener is always asked once; the address counts as opened only when the opener does
        // not refuse.
        EXPECT_EQ(f.cubits.urlOpener->asked, QList<QUrl>{QUrl(target)});
        EXPECT_EQ(f.cubits.urlOpener->opened, refuse ? QList<QUrl>{} : QList<QUrl>{QUrl(target)});
    }
}

// The picture fills the column, 300 wide, wherever the sheet has room (a short
// sheet scrolls instead), is as wide as the sheet where it has not, and stays
// above the title.
TEST(ConsentSheetTest, PictureKeepsItsWidthWhileThereIsRoom)
{
    struct Case
    {
        QSize window;
        qreal pictureWidth;
    };
    // The 480-high window is shorter than the content, so the sheet scrolls and the picture stays
    // 300 wide. The 260-wide window is narrower than the 300 column, so the picture takes that
    // width.
    const Case cases[] = {
        {QSize(390, 844), 300},
        {QSize(800, 900), 300},
        {QSize(390, 480), 300},
        {QSize(260, 844), 260},
    };
    OverlayFixture f(PrivacyPolicyStatus::REQUIRED);
    // One sheet is reused; each resize is followed by a settle so the layout runs again.
    PrivacyPolicyMenu sheet(f.cubits.provider, f.l10n, &f.window);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height());
        f.window.resize(c.window);
        f.settle();
        EXPECT_EQ(sheet.size(), c.window);
        // Checks the picture's width, its 220-to-300 ratio, and that it sits above the title, all
        // in window coordinates.
        uitest::expectPicture(pictureOnWindow(sheet, f.window), c.pictureWidth, 220.0 / 300, *sheet.image(),
                              *sheet.title(), f.window);
    }
}

// The sheet in both themes: background, the Accept button's gradient ends, the switch's colours.
TEST(ConsentSheetTest, LooksInBothThemes)
{
    for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        const bool dark = brightness == Brightness::Dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        const app::AppTheme &theme = dark ? app::darkTheme() : app::lightTheme();
        // REQUIRED shows the first-run form with Accept; ACCEPTED shows the switch form, checked.
        for (const PrivacyPolicyStatus status : {PrivacyPolicyStatus::REQUIRED, PrivacyPolicyStatus::ACCEPTED}) {
            OverlayFixture f(status, true, brightness);
            PrivacyPolicyMenu sheet(f.cubits.provider, f.l10n, &f.window);
            // Needed for ACCEPTED, where the sheet starts closed; with REQUIRED it is already
            // open.
            f.cubits.provider.get<PrivacyPolicyCubit>().setIsOpen(true);
            OverlayFixture::drain();
            f.settle();
            const bool first = status == PrivacyPolicyStatus::REQUIRED;
            const QImage image = uitest::shot(
                f.window,
                QStringLiteral("consent-%1-%2").arg(first ? u"first-run" : u"switch", dark ? u"dark" : u"light"));

            // The pixel two in from the left and three up from the bottom is checked against the
            // theme background.
            EXPECT_EQ(image.pixel(2, f.window.height() - 3), theme.backgroundColor.rgb());
            // The picture fills the 300-wide column; its disc spans 200 of the drawing's 300 units.
            const QRectF picture = pictureOnWindow(sheet, f.window);
            EXPECT_NEAR(picture.width(), 300, 0.5);
            const auto [left, right] = uitest::drawnSpan(image, qRound(picture.center().y()), theme.backgroundColor);
            // The span found on the picture's middle row must be two thirds of its width, within 3
            // pixels. For a width of 300, that is 200 pixels.
            EXPECT_NEAR(right - left + 1, picture.width() * 200 / 300, 3) << left << ".." << right;
            if (first) {
                // The pill is taken as the button's width and 47 pixels tall from its top-left
                // corner.
                const QRectF face(sheet.acceptButton()->mapTo(&f.window, QPoint(0, 0)),
                                  QSizeF(sheet.acceptButton()->width(), 47));
                const QColor blue = QColor::fromRgba(app::colors::brandBlue);
                const QColor purple = QColor::fromRgba(app::colors::brandPurple);
                // Just inside the pill's left and right ends, on its middle line.
                for (const QPointF &point :
                     {QPointF(face.left() + 8, face.center().y()), QPointF(face.right() - 8, face.center().y())}) {
                    const QRgb seen = image.pixel(point.toPoint());
                    const QRgb expected = overlaytest::gradientAt(face, point, blue, purple);
                    // The distance is the sum of the red, green and blue differences; up to 12 is
                    // allowed for anti-aliasing and rounding.
                    EXPECT_LE(overlaytest::distance(seen, expected), 12)
                        << QColor(seen).name().toStdString() << " vs " << QColor(expected).name().toStdString();
                }
            } else {
                const app::AppSwitch *toggle = sheet.consentSwitch();
                const QPoint thumb = toggle->mapTo(&f.window, toggle->thumbRect().center().toPoint());
                // The thumb and track are compared with the same fixed colours in the light and
                // the dark theme.
                EXPECT_EQ(image.pixel(thumb), QColor(0xFF21A9E4).rgb());
                const QRectF track = toggle->trackRect();
                const QPoint trackPoint =
                    toggle->mapTo(&f.window, QPointF(track.left() + 4, track.center().y()).toPoint());
                EXPECT_EQ(image.pixel(trackPoint), QColor(0xFF90D4F2).rgb());
            }
        }
    }
}

} // namespace
