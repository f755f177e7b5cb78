/*
 * Tests the selected-device pair of cards, a swipeable device card and a status card. Horizontal
 * drags move the selection according to the release velocity, stopping at the ends without
 * wrapping, while a tap opens the slide-up panel. The status pill's text, icon, colour and
 * translucent fill follow the selected device's awake status, and the card drops the old device's
 * status stream when the selection changes. Other tests cover the troubleshooting link, the state
 * with no device, long names, theme changes and long translations. The fixture builds the cards
 * lazily, so a test can set a status before the first build.
 */
#include "CardsTestSupport.h"

#include "constants/app-colors.h"
#include "constants/app-theme.h"
#include "cubit/slide_up_panel_cubit/slide_up_panel_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "support/EventLoop.h"
#include "support/LookTest.h"
#include "widgets/material-icons.h"
#include "widgets/selected-device.widget.h"
#include "widgets/status-pill.widget.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;
using app::DeviceAwakeStatus;
using app::DeviceAwakeStatusEnum;
using cardstest::CardCubits;

class SelectedDeviceCards : public ::testing::Test
{
protected:
    // Three devices with Laptop, index 1, selected by default, so swipes can move either way.
    explicit SelectedDeviceCards(int selected = 1)
        : cubits({cardstest::device(QStringLiteral("Desktop"), QStringLiteral("192.168.1.10"), 1),
                  cardstest::device(QStringLiteral("Laptop"), QStringLiteral("192.168.1.11"), 2),
                  cardstest::device(QStringLiteral("Server"), QStringLiteral("192.168.1.12"), 3)},
                 selected)
    {
    }

    // Built on first use, at 330 wide (a 390 screen less 60) and its hint height. A test that adds
    // a status before its first call sees the cards built with that status.
    app::SelectedDevice &cards()
    {
        if (!_cards) {
            _cards = std::make_unique<app::SelectedDevice>(cubits.cubits.provider, cardstest::english(),
                                                           *cubits.cubits.analytics);
            _cards->resize(390 - 60, _cards->sizeHint().height());
            _cards->show();
        }
        return *_cards;
    }

    // Dereferences the selected device, so it is only usable while one is selected.
    QString selectedName() { return cubits.deviceCubit().state().selectedDevice->name(); }
    app::PanelController &panel()
    {
        // The panel controller comes from the slide-up panel cubit; tests spy on its
        // `openRequested` signal to tell taps from swipes.
        return *cubits.cubits.provider.get<app::SlideUpPanelCubit>().state().panelController;
    }

    CardCubits cubits;

private:
    std::unique_ptr<app::SelectedDevice> _cards;
};

struct SwipeCase
{
    const char *name;
    int dx;         // pixels, rightwards positive
    int durationMs; // of the motion
    int holdMs;     // still before the release
    const char *expected;
};

class SelectedDeviceSwipe : public SelectedDeviceCards, public ::testing::WithParamInterface<SwipeCase>
{
};

// The drag is centred on the card, so `dx` is the full horizontal travel. A fast right fling
// selects the previous device and a fast left fling the next one; holding still before release or
// moving slowly leaves Laptop selected. In every case no open is requested.
TEST_P(SelectedDeviceSwipe, MovesTheSelectionByVelocityAndNeverTaps)
{
    const SwipeCase &c = GetParam();
    app::DeviceSwipeCard &card = *cards().deviceCard();
    QSignalSpy opens(&panel(), &app::PanelController::openRequested);
    const QPoint middle = card.rect().center();
    cardstest::drag(card, middle - QPoint(c.dx / 2, 0), middle + QPoint(c.dx / 2, 0), c.durationMs, 6, c.holdMs);
    EXPECT_EQ(selectedName(), QString::fromLatin1(c.expected));
    EXPECT_EQ(cards().deviceName()->text(), QString::fromLatin1(c.expected));
    EXPECT_EQ(opens.count(), 0) << "a swipe is no tap";
}

// FlingRight travels 120px in 60ms, about 2000px/s, while TooSlowForAFling travels 20px in 2000ms,
// 10px/s. StoppedBeforeRelease is as fast as FlingRight but holds still for 200ms before the
// release.
INSTANTIATE_TEST_SUITE_P(Velocities, SelectedDeviceSwipe,
                         ::testing::Values(SwipeCase{"FlingRight", 120, 60, 0, "Desktop"},
                                           SwipeCase{"FlingLeft", -120, 60, 0, "Server"},
                                           SwipeCase{"StoppedBeforeRelease", 120, 60, 200, "Laptop"},
                                           SwipeCase{"TooSlowForAFling", 20, 2000, 0, "Laptop"}),
                         [](const auto &param) { return std::string(param.param.name); });

// A velocity of exactly 0 and a missing one both leave Laptop selected. Positive velocities step
// toward the first device and stay on Desktop after reaching it; negative ones step toward the
// last and stay on Server after three steps.
TEST_F(SelectedDeviceCards, ExactlyZeroOrNoVelocityChangesNothingAndTheEndsDoNotWrap)
{
    cards().onHorizontalDragEnd(0.0);
    cards().onHorizontalDragEnd(std::nullopt);
    EXPECT_EQ(selectedName(), QStringLiteral("Laptop"));
    cards().onHorizontalDragEnd(800.0);
    cards().onHorizontalDragEnd(800.0);
    EXPECT_EQ(selectedName(), QStringLiteral("Desktop"));
    cards().onHorizontalDragEnd(-800.0);
    cards().onHorizontalDragEnd(-800.0);
    cards().onHorizontalDragEnd(-800.0);
    EXPECT_EQ(selectedName(), QStringLiteral("Server"));
}

// A tap requests the panel once and plays exactly one selection click.
TEST_F(SelectedDeviceCards, ATapOnTheDeviceCardClicksAndOpensThePanel)
{
    QSignalSpy opens(&panel(), &app::PanelController::openRequested);
    QTest::mouseClick(cards().deviceCard(), Qt::LeftButton, {}, cards().deviceCard()->rect().center());
    EXPECT_EQ(opens.count(), 1);
    EXPECT_EQ(cubits.cubits.haptics->played, QStringList{QStringLiteral("selectionClick")});
}

// `help` says whether the troubleshooting button is expected to be visible for this status.
struct PillCase
{
    const char *name;
    DeviceAwakeStatus status;
    char32_t icon;
    const char *pill;
    QRgb color;
    const char *text;
    bool help;
};

class SelectedDevicePill : public SelectedDeviceCards, public ::testing::WithParamInterface<PillCase>
{
};

TEST_P(SelectedDevicePill, ShowsTheStatusInWordsAndAsAPill)
{
    const PillCase &c = GetParam();
    // The status is added before `cards()` first builds the widget, so the pill is checked as
    // built and not only after an update.
    cubits.deviceCubit().state().selectedDevice->awakeStatus().add(c.status);
    EXPECT_EQ(cards().statusText()->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(cards().pill()->icon(), c.icon);
    EXPECT_EQ(cards().pill()->label(), QString::fromUtf8(c.pill));
    EXPECT_EQ(cards().pill()->color(), QColor::fromRgba(c.color));
    // An alpha of 0x26 is 38/255, about 15% of the pill colour.
    EXPECT_EQ(cards().pill()->fillColor().alpha(), 0x26);
    EXPECT_EQ(cards().troubleshootingButton()->isVisible(), c.help);

    // The pill's padding shows its colour at 15% over the card.
    const QImage image = cardstest::shot(cards());
    const app::StatusPill &pill = *cards().pill();
    // Four pixels in from the pill's left edge at half its height lies in its padding, where only
    // the fill shows over the card.
    const QRgb seen = image.pixel(pill.mapTo(&cards(), QPoint(4, pill.height() / 2)));
    const QColor color = QColor::fromRgba(c.color);
    const QColor card = cubits.cubits.provider.get<app::ThemeCubit>().state().theme.cardColor;
    // The expected pixel is the fill blended over the card colour, channel by channel: a × pill +
    // (1 − a) × card, within 3 for rounding.
    const qreal a = 0x26 / 255.0;
    EXPECT_NEAR(qRed(seen), a * color.red() + (1 - a) * card.red(), 3);
    EXPECT_NEAR(qGreen(seen), a * color.green() + (1 - a) * card.green(), 3);
    EXPECT_NEAR(qBlue(seen), a * color.blue() + (1 - a) * card.blue(), 3);
}

// An awake reply of 0ms still shows "0ms", and only the not-awake status offers the
// troubleshooting link.
INSTANTIATE_TEST_SUITE_P(Statuses, SelectedDevicePill,
                         ::testing::Values(PillCase{"NotAwake",
                                                    {DeviceAwakeStatusEnum::NOT_AWAKE, std::nullopt},
                                                    app::icons::timeout,
                                                    "Timeout",
                                                    app::colors::errorRed,
                                                    "Not Awake",
                                                    true},
                                           PillCase{"AwakeZero",
                                                    {DeviceAwakeStatusEnum::AWAKE, 0},
                                                    app::icons::check,
                                                    "0ms",
                                                    app::colors::successGreen,
                                                    "Awake",
                                                    false},
                                           PillCase{"Awake23",
                                                    {DeviceAwakeStatusEnum::AWAKE, 23},
                                                    app::icons::check,
                                                    "23ms",
                                                    app::colors::successGreen,
                                                    "Awake",
                                                    false},
                                           PillCase{"Pending",
                                                    {DeviceAwakeStatusEnum::PENDING, std::nullopt},
                                                    app::icons::pending,
                                                    "Pinging",
                                                    app::colors::pendingAmber,
                                                    "Pending",
                                                    false}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(SelectedDeviceCards, FollowsTheNewlySelectedDevicesStatusOnly)
{
    const app::DevicePtr laptop = cubits.deviceCubit().state().selectedDevice;
    laptop->awakeStatus().add({DeviceAwakeStatusEnum::AWAKE, 5});
    EXPECT_EQ(cards().pill()->label(), QStringLiteral("5ms"));
    cubits.deviceCubit().selectNextDevice();
    const app::DevicePtr server = cubits.deviceCubit().state().selectedDevice;
    // Right after the switch the card shows the new device's current status.
    EXPECT_EQ(cards().shownStatus(), server->awakeStatus().value());
    laptop->awakeStatus().add({DeviceAwakeStatusEnum::AWAKE, 77});
    // A later status on the old device must not reach the pill.
    EXPECT_NE(cards().pill()->label(), QStringLiteral("77ms")) << "the old device's stream was dropped";
    server->awakeStatus().add({DeviceAwakeStatusEnum::AWAKE, 9});
    EXPECT_EQ(cards().pill()->label(), QStringLiteral("9ms"));
}

// The help link logs "open_troubleshooting" and opens a URL ending in "#troubleshooting". It plays
// no haptic.
TEST_F(SelectedDeviceCards, TheHelpLinkOpensTroubleshootingOnlyAndTheStatusCardChecksAgain)
{
    cubits.deviceCubit().state().selectedDevice->awakeStatus().add({DeviceAwakeStatusEnum::NOT_AWAKE, std::nullopt});
    QAbstractButton *help = cards().troubleshootingButton();
    ASSERT_TRUE(help->isVisible());
    QTest::mouseClick(help, Qt::LeftButton, {}, help->rect().center());
    EXPECT_EQ(cubits.cubits.analytics->eventNames(), QStringList{QStringLiteral("open_troubleshooting")});
    ASSERT_EQ(cubits.cubits.urlOpener->opened.size(), 1);
    EXPECT_TRUE(cubits.cubits.urlOpener->opened.first().toString().endsWith(QStringLiteral("#troubleshooting")));
    EXPECT_TRUE(cubits.cubits.haptics->played.isEmpty());

    // A tap elsewhere on the status card logs, clicks and starts a check
    // (which, with no pinger, ends not awake at once).
    QList<DeviceAwakeStatusEnum> seen;
    auto watch = cubits.deviceCubit().state().selectedDevice->awakeStatus().listen(
        [&](const DeviceAwakeStatus &status) { seen.append(status.status); });
    // Cleared after `listen`, so only statuses caused by the tap below are compared.
    seen.clear();
    QTest::mouseClick(cards().statusCard(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(cubits.cubits.analytics->eventNames(),
              (QStringList{QStringLiteral("open_troubleshooting"), QStringLiteral("refresh_awake_status")}));
    EXPECT_EQ(cubits.cubits.haptics->played, QStringList{QStringLiteral("selectionClick")});
    EXPECT_EQ(seen, (QList<DeviceAwakeStatusEnum>{DeviceAwakeStatusEnum::PENDING, DeviceAwakeStatusEnum::NOT_AWAKE}));
    EXPECT_EQ(cards().shownStatus().status, DeviceAwakeStatusEnum::NOT_AWAKE);
}

// When the opener refuses, the link is still asked for once and nothing is opened; the tap raises
// nothing further.
TEST_F(SelectedDeviceCards, RefusedTroubleshootingLinkEndsSilently)
{
    cubits.cubits.urlOpener->refuseAll = true;
    cubits.deviceCubit().state().selectedDevice->awakeStatus().add({DeviceAwakeStatusEnum::NOT_AWAKE, std::nullopt});
    QTest::mouseClick(cards().troubleshootingButton(), Qt::LeftButton);
    EXPECT_EQ(cubits.cubits.urlOpener->asked.size(), 1);
    EXPECT_TRUE(cubits.cubits.urlOpener->opened.isEmpty());
}

class NoDeviceCards : public ::testing::Test
{
protected:
    // An empty device list, so no device is selected.
    CardCubits cubits{{}};
};

// With no device the cards show the not-awake state with the help link. A tap on the status card
// still logs a refresh and clicks.
TEST_F(NoDeviceCards, ReadNoDeviceSelectedAndNotAwakeAndATapChangesNothing)
{
    app::SelectedDevice cards(cubits.cubits.provider, cardstest::english(), *cubits.cubits.analytics);
    cards.resize(330, cards.sizeHint().height());
    cards.show();
    EXPECT_EQ(cards.deviceName()->text(), QStringLiteral("No device selected"));
    EXPECT_EQ(cards.statusText()->text(), QStringLiteral("Not Awake"));
    EXPECT_EQ(cards.pill()->label(), QStringLiteral("Timeout"));
    EXPECT_EQ(cards.pill()->color(), QColor::fromRgba(app::colors::errorRed));
    EXPECT_TRUE(cards.troubleshootingButton()->isVisible());
    QTest::mouseClick(cards.statusCard(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(cubits.cubits.analytics->eventNames(), QStringList{QStringLiteral("refresh_awake_status")});
    EXPECT_EQ(cubits.cubits.haptics->played, QStringList{QStringLiteral("selectionClick")});
}

TEST_F(SelectedDeviceCards, ALongNameStaysOnOneLineWithAnEllipsisAndThemesRecolourBothCards)
{
    // Eighty 'W's are far wider than the 330px card, so the name must end in an ellipsis (U+2026)
    // and keep a single line's height.
    CardCubits longName({cardstest::device(QString(80, QLatin1Char('W')), QStringLiteral("10.0.0.1"), 1)});
    app::SelectedDevice cards(longName.cubits.provider, cardstest::english(), *longName.cubits.analytics);
    cards.resize(330, cards.sizeHint().height());
    cards.show();
    EXPECT_TRUE(cards.deviceName()->shownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(cards.deviceName()->height(), cards.deviceName()->sizeHint().height());

    const QColor lightCard = app::lightTheme().cardColor;
    // Points offset into each card's top-left area, chosen to hit the card background and not its
    // text.
    const QPoint inside = cards.deviceCard()->geometry().topLeft() + QPoint(40, 8);
    const QPoint insideStatus = cards.statusCard()->geometry().topLeft() + QPoint(60, 8);
    EXPECT_EQ(QColor(cardstest::shot(cards).pixel(inside)), lightCard);
    longName.cubits.appearance->setBrightness(platform::plugins::Brightness::Dark);
    const QImage dark = cardstest::shot(cards);
    EXPECT_EQ(QColor(dark.pixel(inside)), app::darkTheme().cardColor);
    EXPECT_EQ(QColor(dark.pixel(insideStatus)), app::darkTheme().cardColor);
    EXPECT_EQ(cards.deviceName()->color(), app::darkTheme().textColor);
}

struct TranslatedPillCase
{
    const char *name;
    QLocale::Language language;
    DeviceAwakeStatus status;
};

class TranslatedPill : public ::testing::TestWithParam<TranslatedPillCase>
{
};

// Long translations of the pill shrink the pill, never the cards: both stay
// half of the row, and the device card's title keeps its room.
TEST_P(TranslatedPill, ShrinksInsideItsCardAndBothCardsStayEqual)
{
    const TranslatedPillCase &c = GetParam();
    CardCubits cubits({cardstest::device(QStringLiteral("Desktop"), QStringLiteral("192.168.1.10"), 1)});
    const auto &l10n = app::lookupAppLocalizations(QLocale(c.language));
    app::SelectedDevice cards(cubits.cubits.provider, l10n, *cubits.cubits.analytics);
    cubits.deviceCubit().state().selectedDevice->awakeStatus().add(c.status);
    cards.resize(390 - 60, cards.sizeHint().height());
    cards.show();
    QApplication::processEvents();

    const QRect device = cards.deviceCard()->geometry();
    const QRect status = cards.statusCard()->geometry();
    EXPECT_NEAR(device.width(), status.width(), 1);
    // The two cards and the 10px gap between them fill the row exactly, whatever the language.
    EXPECT_EQ(device.width() + status.width() + 10, cards.width());
    EXPECT_EQ(cards.deviceTitle()->shownText(), cards.deviceTitle()->text()) << "the title keeps its room";

    const app::StatusPill &pill = *cards.pill();
    const QRect inCard = QRect(pill.mapTo(cards.statusCard(), QPoint(0, 0)), pill.size());
    // The pill is shrunk to stay within the status card's content area and is narrower than its
    // own hint, which ends its label in an ellipsis.
    EXPECT_LE(inCard.right(), cards.statusCard()->contentsRect().right());
    EXPECT_LT(pill.width(), pill.sizeHint().width()) << "this label is too long for half the row";
    EXPECT_TRUE(pill.shownLabel().endsWith(QChar(0x2026))) << pill.shownLabel().toStdString();
    // The screenshot is compared to a stored image named after the case, hyphen included.
    EXPECT_TRUE(testsupport::matchesReference(cardstest::shot(cards), QStringLiteral("app/home_cards"),
                                              QStringLiteral("selected-device-") + QString::fromLatin1(c.name)));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, TranslatedPill,
    ::testing::Values(
        TranslatedPillCase{"german-timeout", QLocale::German, {DeviceAwakeStatusEnum::NOT_AWAKE, std::nullopt}},
        TranslatedPillCase{"french-pinging", QLocale::French, {DeviceAwakeStatusEnum::PENDING, std::nullopt}}),
    [](const auto &param) {
        // Hyphens become underscores in the test name, since gtest allows only letters, digits and
        // underscores there; the image name still uses the hyphenated `name`.
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
