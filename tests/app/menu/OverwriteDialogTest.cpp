/*
 * Tests the widget form of the overwrite-existing-devices dialog. The fixture builds a white
 * 390×844 host window and starts the dialog's ask coroutine through run. It then waits until the
 * dialog widget shows up as a visible child of the host. The interaction tests click yes or no,
 * tap the barrier, press Escape or destroy the host, then check the answer the coroutine stores
 * and that the widget deletes itself. A look test, run once per theme, compares a screenshot with
 * a stored reference and samples pixel colours of the barrier, card and buttons.
 */
#include "constants/app-colors.h"
#include "constants/app-theme.h"
#include "lang/app-localizations.h"
#include "support/EventLoop.h"
#include "support/LookTest.h"
#include "support/WaitForTask.h"
#include "widgets/overwrite-existing-devices-dialog.widget.h"

#include <QImage>
#include <QLocale>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using app::OverwriteExistingDevicesDialogWidget;
using app::OverwriteExistingOptions;
using app::WidgetOverwriteExistingDevicesDialog;
using testsupport::runUntil;

namespace {

// Sum of the absolute red, green and blue differences, with alpha ignored; for example
// (117,117,117) against (120,115,117) gives 3+2+0 = 5.
int distance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

class OverwriteDialogTest : public ::testing::Test
{
protected:
    // The dialog is built in the initializer list from host and texts, which works only because
    // those two fields are declared above dialog and so are initialized first; reordering the
    // fields would pass a null host.
    explicit OverwriteDialogTest(const app::AppTheme &theme = app::darkTheme())
        : dialog(std::make_shared<WidgetOverwriteExistingDevicesDialog>(host.get(), texts, theme))
    {
        // Phone-sized window; the look test's bound of 390 - 80 on the card width depends on this
        // width.
        host->resize(390, 844);
        // The barrier colour expected at (5,5) assumes white beneath the dimming layer.
        host->setStyleSheet(QStringLiteral("background: white"));
        host->setAutoFillBackground(true);
        host->show();
    }

    // Starts asking and waits until the dialog is on screen.
    OverwriteExistingDevicesDialogWidget *startAsking()
    {
        // The task is kept in the fixture so it lives beyond this call; each call replaces the
        // previous task.
        task.emplace(run(dialog, answer, done));
        OverwriteExistingDevicesDialogWidget *shown = nullptr;
        // Waiting stops only when the widget exists and is visible; on timeout the expectation
        // fails and callers then assert on the returned pointer.
        EXPECT_TRUE(runUntil([&] {
            shown = host->findChild<OverwriteExistingDevicesDialogWidget *>();
            return shown && shown->isVisible();
        }));
        return shown;
    }

    // Static, taking the dialog by value, so the coroutine holds its own reference to it; answer
    // and done refer into the fixture, which must outlive the task.
    static QCoro::Task<> run(std::shared_ptr<WidgetOverwriteExistingDevicesDialog> dialog,
                             std::optional<OverwriteExistingOptions> &answer, bool &done)
    {
        // A dismissal leaves nullopt here, as the dismissal cases below expect.
        answer = co_await dialog->ask();
        done = true;
    }

    const app::AppLocalizations &texts = app::lookupAppLocalizations(QLocale(QLocale::English));
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    std::shared_ptr<WidgetOverwriteExistingDevicesDialog> dialog;
    std::optional<QCoro::Task<>> task;
    std::optional<OverwriteExistingOptions> answer;
    bool done = false;
};

TEST_F(OverwriteDialogTest, TheButtonsAnswerAndTheBarrierOrEscapeDismiss)
{
    // Each case names itself for the trace, acts on the shown widget and gives the answer
    // expected, nullopt meaning dismissed.
    const struct
    {
        const char *what;
        std::function<void(OverwriteExistingDevicesDialogWidget &)> act;
        std::optional<OverwriteExistingOptions> expected;
    } cases[] = {
        {"yes",
         [](OverwriteExistingDevicesDialogWidget &shown) {
             QTest::mouseClick(&shown, Qt::LeftButton, {}, shown.yesButtonRect().center().toPoint());
         },
         OverwriteExistingOptions::YES},
        {"no",
         [](OverwriteExistingDevicesDialogWidget &shown) {
             QTest::mouseClick(&shown, Qt::LeftButton, {}, shown.noButtonRect().center().toPoint());
         },
         OverwriteExistingOptions::NO},
        {"tap outside",
         [](OverwriteExistingDevicesDialogWidget &shown) {
             // The dialog fills the host, so (5,5) lies on the barrier outside the card.
             QTest::mouseClick(&shown, Qt::LeftButton, {}, {5, 5});
         },
         std::nullopt},
        {"escape", [](OverwriteExistingDevicesDialogWidget &shown) { QTest::keyClick(&shown, Qt::Key_Escape); },
         std::nullopt},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.what);
        done = false;
        // The answer is preset to something other than the expected result so a stale value cannot
        // pass: expecting YES presets NO, and expecting NO or nullopt presets YES.
        answer = OverwriteExistingOptions::YES == test.expected ? OverwriteExistingOptions::NO
                                                                : OverwriteExistingOptions::YES;
        OverwriteExistingDevicesDialogWidget *shown = startAsking();
        ASSERT_NE(shown, nullptr);
        // The barrier covers the whole host window.
        EXPECT_EQ(shown->geometry(), host->rect());

        // A tap on the card itself, or one that slides off a button, answers nothing.
        QTest::mouseClick(shown, Qt::LeftButton, {}, shown->cardRect().topLeft().toPoint() + QPoint(30, 10));
        // A press on the yes button followed by a release out on the barrier must not count as a
        // click.
        QTest::mousePress(shown, Qt::LeftButton, {}, shown->yesButtonRect().center().toPoint());
        QTest::mouseRelease(shown, Qt::LeftButton, {}, QPoint(5, 5));
        // Runs posted events so that any answer those taps caused would already be recorded before
        // done is checked.
        testsupport::drainPostedEvents();
        EXPECT_FALSE(done);

        // The QPointer becomes null once the widget is deleted, which lets the test see the
        // self-removal without touching a dangling pointer.
        const QPointer<OverwriteExistingDevicesDialogWidget> guard(shown);
        test.act(*shown);
        ASSERT_TRUE(runUntil([&] { return done; }));
        EXPECT_EQ(answer, test.expected);
        EXPECT_TRUE(runUntil([&] { return guard.isNull(); })) << "the dialog removes itself";
    }
}

TEST_F(OverwriteDialogTest, AWindowClosedWhileAskingDismisses)
{
    // Preset so that an empty answer afterwards proves the coroutine wrote it.
    answer = OverwriteExistingOptions::YES;
    ASSERT_NE(startAsking(), nullptr);
    // Destroying the host destroys the dialog widget, its child, while the question is still open.
    host.reset();
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_FALSE(answer.has_value());

    // Asked again without its window, it answers at once.
    done = false;
    answer = OverwriteExistingOptions::YES;
    // Replaces the finished task with a new question asked after the window is gone.
    task.emplace(run(dialog, answer, done));
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_FALSE(answer.has_value());
}

// Test parameter: the name goes into the reference image's file name and into the test name, and
// theme picks the theme to build.
struct ThemeLook
{
    const char *name;
    const app::AppTheme &(*theme)();
};

class OverwriteDialogLook : public OverwriteDialogTest, public ::testing::WithParamInterface<ThemeLook>
{
protected:
    // Hands the parameter's theme to the base constructor so the dialog is painted with it.
    OverwriteDialogLook()
        : OverwriteDialogTest(GetParam().theme())
    {
    }
};

TEST_P(OverwriteDialogLook, PaintsTheCardOverADimmedBarrierWithAnOutlinedNoAndAGradientYes)
{
    OverwriteExistingDevicesDialogWidget *shown = startAsking();
    ASSERT_NE(shown, nullptr);
    // Grabbing the host includes the dialog widget drawn over it.
    const QImage image = host->grab().toImage();
    EXPECT_TRUE(testsupport::matchesReference(image, QStringLiteral("app/menu"),
                                              QStringLiteral("overwrite-dialog-") + QLatin1String(GetParam().name)));
    const app::AppTheme &theme = GetParam().theme();
    const QRectF card = shown->cardRect();
    const QRectF no = shown->noButtonRect();
    const QRectF yes = shown->yesButtonRect();

    // The card is at least 280 wide and leaves at least 40 on each side of the 390 window.
    EXPECT_GE(card.width(), 280);
    EXPECT_LE(card.width(), 390 - 80);
    EXPECT_EQ(no.height(), 44);
    EXPECT_EQ(no.width(), yes.width());
    // The two buttons are equal in width and have a 12-pixel gap between them.
    EXPECT_EQ(yes.left() - no.right(), 12);

    // White under black at 0x8A alpha.
    EXPECT_LE(distance(image.pixelColor(5, 5), QColor(117, 117, 117)), 6);
    // Samples the same point inside the card that the interaction test taps.
    EXPECT_LE(distance(image.pixelColor((card.topLeft() + QPointF(30, 10)).toPoint()), theme.cardColor), 3);
    // The rounded corner leaves the barrier showing.
    EXPECT_GT(distance(image.pixelColor((card.topLeft() + QPointF(1, 1)).toPoint()), theme.cardColor), 60);

    const QColor brandBlue = QColor::fromRgba(app::colors::brandBlue);
    // The one-pixel outline, blended a little by antialiasing.
    EXPECT_LE(distance(image.pixelColor(QPoint(int(no.left()), int(no.center().y()))), brandBlue), 90);
    // Six pixels inside the no button the pixel shows the card colour, so only the outline is
    // coloured.
    EXPECT_LE(distance(image.pixelColor((no.topLeft() + QPointF(6, no.height() / 2)).toPoint()), theme.cardColor), 3);
    // Points inset 24 by 6 from opposite corners sample the two ends of the gradient, and the
    // check below requires that they differ.
    const QColor yesStart = image.pixelColor((yes.topLeft() + QPointF(24, 6)).toPoint());
    const QColor yesEnd = image.pixelColor((yes.bottomRight() - QPointF(24, 6)).toPoint());
    EXPECT_LE(distance(yesStart, brandBlue), 80);
    EXPECT_LE(distance(yesEnd, QColor::fromRgba(app::colors::brandPurple)), 80);
    EXPECT_GT(distance(yesStart, yesEnd), 40);

    // Dismisses the dialog so the task finishes before the fixture is torn down.
    QTest::keyClick(shown, Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return done; }));
}

INSTANTIATE_TEST_SUITE_P(Themes, OverwriteDialogLook,
                         ::testing::Values(ThemeLook{"light", &app::lightTheme}, ThemeLook{"dark", &app::darkTheme}),
                         [](const ::testing::TestParamInfo<ThemeLook> &param) {
                             // The test names end in the theme name, light or dark.
                             return std::string(param.param.name);
                         });

} // namespace
