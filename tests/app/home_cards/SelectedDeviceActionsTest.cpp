/*
 * Tests the block of four device action buttons. It checks the pure rules that choose two or four
 * buttons per row and size them, measures labels in the font they are drawn in, checks the
 * laid-out geometry for English and German labels and the clipping of a too-long label, and checks
 * that each tap logs an analytics event, plays a haptic and leads to an alert text. The fixture
 * builds blocks against test cubits holding one selected device.
 */
#include "CardsTestSupport.h"

#include "support/EventLoop.h"
#include "widgets/card-pieces.widget.h"
#include "widgets/selected-device-actions.widget.h"

#include <QFontMetricsF>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;
using app::SelectedDeviceActions;
// The style the layout rules read; the spacing they apply, 10 between buttons, is worked out in
// the first test.
const auto &style = app::styles::selectedDeviceActions;

// Labels in the order `actions` returns them, which is also the order of the buttons.
QStringList labelsOf(const app::AppLocalizations &l10n)
{
    QStringList labels;
    for (const auto &action : SelectedDeviceActions::actions(l10n))
        labels.append(action.label);
    return labels;
}

class Actions : public ::testing::Test
{
protected:
    // Height comes from `heightForWidth`, so it already reflects the two-or-four choice for that
    // width; the caller owns the block.
    std::unique_ptr<SelectedDeviceActions> block(const app::AppLocalizations &l10n, int width)
    {
        auto actions = std::make_unique<SelectedDeviceActions>(cubits.cubits.provider, l10n, *cubits.cubits.analytics);
        actions->resize(width, actions->heightForWidth(width));
        actions->show();
        return actions;
    }

    cardstest::CardCubits cubits{{cardstest::device(QStringLiteral("Desktop"), QStringLiteral("127.0.0.1"), 1)}};
};

// Four buttons need (maxWidth − 30) / 4 ≥ widest + 10: with 430 and 90, 100 ≥ 100 holds and four
// fit; with 429, 99.75 < 100 gives two. Width is the space minus the gaps, split evenly: (540 −
// 30) / 4 = 127.5 for four and (540 − 10) / 2 = 265 for two.
TEST(ActionsRule, FourPerRowOnlyWhenTheWidestLabelFitsAQuarter)
{
    // (maxWidth - 30) / 4 against widest + 10.
    EXPECT_EQ(SelectedDeviceActions::buttonsPerRow(430, 90, style), 4); // 100 == 100
    EXPECT_EQ(SelectedDeviceActions::buttonsPerRow(429, 90, style), 2);
    EXPECT_EQ(SelectedDeviceActions::buttonsPerRow(0, 0, style), 2);
    EXPECT_DOUBLE_EQ(SelectedDeviceActions::buttonWidth(540, 4, style), 127.5);
    EXPECT_DOUBLE_EQ(SelectedDeviceActions::buttonWidth(540, 2, style), 265);
}

TEST_F(Actions, OneLongGermanLabelSwitchesAllFourToTwoPerRow)
{
    const auto &english = cardstest::english();
    const auto &german = app::lookupAppLocalizations(QLocale(QLocale::German));
    const qreal widestEnglish = SelectedDeviceActions::widestLabel(labelsOf(english), style);
    const qreal widestGerman = SelectedDeviceActions::widestLabel(labelsOf(german), style);
    ASSERT_GT(widestGerman, widestEnglish + 1) << "\"" << labelsOf(german).join(", ").toStdString() << "\"";

    // Just too narrow for the German labels four in a row, wide enough for the English ones.
    const int width = int(std::floor(4 * (widestGerman + 10) + 30)) - 1;
    auto en = block(english, width);
    auto de = block(german, width);
    EXPECT_EQ(en->buttonsPerRow(), 4);
    EXPECT_EQ(de->buttonsPerRow(), 2);

    // Four: one row of equal widths filling the width with the three gaps.
    const auto four = en->buttons();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(four[i]->y(), four[0]->y());
    EXPECT_EQ(four[0]->x(), 0);
    EXPECT_EQ(four[3]->geometry().right() + 1, width);
    for (int i = 1; i < 4; ++i)
        EXPECT_NEAR(four[i]->x() - four[i - 1]->geometry().right() - 1, 10, 1);
    // Two: two rows of two, 10 apart.
    const auto two = de->buttons();
    EXPECT_EQ(two[0]->y(), two[1]->y());
    // The second row starts 10 below the first.
    EXPECT_EQ(two[2]->y(), two[1]->y() + two[1]->height() + 10);
    EXPECT_EQ(two[1]->geometry().right() + 1, width);
    EXPECT_GT(de->heightForWidth(width), en->heightForWidth(width));
}

TEST_F(Actions, LabelsAreMeasuredInTheFontTheyAreDrawnIn)
{
    // The two-or-four choice must rest on the width the user sees: the drawn labels' font.
    for (const QLocale::Language language : {QLocale::English, QLocale::German, QLocale::French, QLocale::Chinese}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        const auto &l10n = app::lookupAppLocalizations(QLocale(language));
        // The width of 400 is arbitrary; the check concerns only what `widestLabel` measures
        // against the labels as they are drawn.
        auto actions = block(l10n, 400);
        qreal drawnWidest = 0;
        for (const app::TextLine *label : actions->labels())
            drawnWidest = std::max(drawnWidest, QFontMetricsF(label->font()).horizontalAdvance(label->text()));
        EXPECT_NEAR(SelectedDeviceActions::widestLabel(labelsOf(l10n), style), drawnWidest, 0.01);
    }
}

TEST_F(Actions, ALabelWiderThanItsButtonStaysOnOneLineClipped)
{
    // At 60 wide even one label does not fit its button, and the block shows two per row.
    auto narrow = block(cardstest::english(), 60);
    EXPECT_EQ(narrow->buttonsPerRow(), 2);
    app::TextLine *label = narrow->labels().first();
    EXPECT_EQ(label->shownText(), label->text()) << "clipped, not elided";
    EXPECT_EQ(label->height(), label->sizeHint().height());
}

TEST_F(Actions, ATapLogsClicksAndSendsTheCommandToTheSelectedDevice)
{
    auto actions = block(cardstest::english(), 540);
    const QStringList events{QStringLiteral("shutdown_device"), QStringLiteral("reboot_device"),
                             QStringLiteral("sleep_device"), QStringLiteral("lock_device")};
    const QStringList outcomes{QStringLiteral("Shutdown command has been sent successfully"),
                               QStringLiteral("Reboot command has been sent successfully"),
                               QStringLiteral("Sleep command has been sent successfully"),
                               QStringLiteral("Lock command has been sent successfully")};
    // Each click must add exactly one analytics event, with events in button order: shutdown,
    // reboot, sleep, lock. It must also add one haptic. The alert arrives through the event loop,
    // so the test waits for the (i+1)-th text before comparing it.
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(actions->buttons()[i], Qt::LeftButton);
        EXPECT_EQ(cubits.cubits.analytics->eventNames().value(i), events[i]);
        EXPECT_EQ(cubits.cubits.haptics->played.size(), i + 1);
        ASSERT_TRUE(testsupport::runUntil([&] { return cubits.alertTexts.size() == i + 1; }, 5s));
        EXPECT_EQ(cubits.alertTexts[i], outcomes[i]);
    }
}

} // namespace
