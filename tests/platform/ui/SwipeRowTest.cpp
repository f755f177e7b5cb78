/*
 * Exercises swipeable list rows end to end on a real widget tree. A fixture builds three 60-pixel
 * rows in a 400-pixel window, and all of them share one SwipeGroup. Each row has a full-width
 * start pane of four actions and a dismissible end pane 0.3 wide that holds Edit and Delete.
 * Gestures come in through mouse, touch and wheel helpers, and AnimationDriver runs the animations
 * on test time. Results are read back as row offsets (a fraction of the width, negative toward the
 * end pane), group state by key, tap and removal counters, layout geometry and rendered pixels.
 * The last test checks SwipePanePainter's layout maths on its own.
 */
#include "platform/ui/SwipeRow.h"
#include "platform/ui/SwipeController.h"
#include "platform/ui/SwipeGroup.h"
#include "platform/ui/SwipePanePainter.h"
#include "support/AnimationDriver.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <map>

using namespace platform::ui;
using namespace std::chrono_literals;

namespace {

// The tests read these colours back from rendered pixels, so they have to match what the panes and
// cards paint.
const QColor editBlack(0xFF000000);
const QColor deleteRed(0xFFF44336);
const QColor cardColor(0xFFEEEEEE);
// One colour per start action, in order; OpenPaneLook samples one 100-pixel column per action.
const QColor startColors[] = {QColor(0xFFF44336), QColor(0xFF6152E7), QColor(0xFFFFAB40), QColor(0xFF21A9E4)};

// The content of a row: a filled card with a label and a button.
class Card final : public QWidget
{
public:
    // The fixed height of 60 makes the rows stack at y 0, 60 and 120, which the layout and pixel
    // checks rely on.
    explicit Card(const QString &text)
    {
        // Auto-fill paints cardColor over the whole card, so pixel checks at the card's place see
        // that colour.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, cardColor);
        setPalette(p);
        setFixedHeight(60);
        auto *layout = new QHBoxLayout(this);
        label = new QLabel(text);
        layout->addWidget(label, 1);
        button = new QPushButton(QStringLiteral("..."));
        layout->addWidget(button);
    }
    QLabel *label;
    QPushButton *button;
};

class SwipeRowTest : public ::testing::Test
{
protected:
    // First, so every animation the fixture starts runs on test time.
    testsupport::AnimationDriver animations;

    // Rows "1", "2" and "3" go top to bottom with zero margins and spacing. The trailing stretch
    // keeps each row at its 60 pixels. Activating the layout gives every widget its geometry
    // before the first synthetic event.
    SwipeRowTest()
    {
        window.resize(400, 300);
        list = new QVBoxLayout(&window);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        for (const char *key : {"1", "2", "3"})
            addRow(QString::fromLatin1(key));
        list->addStretch();
        window.show();
        window.layout()->activate();
    }

    // Builds a fresh config for one row key, and every callback captures that key. Taps are
    // counted under "<key>:start", "<key>:edit" or "<key>:delete".
    SwipeRowConfig configFor(const QString &key)
    {
        SwipeRowConfig config;
        // An extent of 1.0 makes the start pane as wide as the row. With no dismissal, a drag
        // stops at that extent.
        SwipeActionPane start{.extentRatio = 1.0, .actions = {}, .dismissal = std::nullopt};
        for (const QColor &color : startColors)
            start.actions.push_back(SwipeAction{.label = QStringLiteral("Act"),
                                                .background = color,
                                                .onTap = [this, key] { taps[key + QStringLiteral(":start")]++; }});
        config.startPane = start;
        // An extent of 0.3 of the 400-pixel row is 120 pixels. The dismissal lets a drag continue
        // past the pane toward removal.
        SwipeActionPane end{.extentRatio = 0.3, .actions = {}, .dismissal = SwipeDismissal{}};
        end.actions.push_back(SwipeAction{.label = QStringLiteral("Edit"),
                                          .background = editBlack,
                                          .foreground = QColor(Qt::white),
                                          .horizontalPadding = 5,
                                          .closesOnTap = true,
                                          .onTap = [this, key] { taps[key + QStringLiteral(":edit")]++; }});
        // closesOnTap is false, so the pane stays open after the tap, and the tap's own dismiss
        // call takes the row out.
        end.actions.push_back(SwipeAction{
            .label = QStringLiteral("Delete"), .background = deleteRed, .closesOnTap = false, .onTap = [this, key] {
                taps[key + QStringLiteral(":delete")]++;
                // Dismisses through the group with a fresh config and a 300 ms slide. The
                // completion callback counts into removed.
                group.dismiss(key, configFor(key), SwipeSide::End, 300ms, [this, key] { removed[key]++; });
            }});
        // The pane's own dismissal callback also counts into removed; the tests check that this
        // count stays at one per removed row.
        end.dismissal->onDismissed = [this, key] { removed[key]++; };
        config.endPane = end;
        return config;
    }

    SwipeRow *addRow(const QString &key)
    {
        auto *row = new SwipeRow(&group);
        row->setKey(key);
        row->setConfig(configFor(key));
        auto *card = new Card(key);
        row->setContent(card);
        // Inserting at the current row count puts the new row after the existing rows and before
        // the stretch, even after rows were deleted and re-added.
        list->insertWidget(int(rows.size()), row);
        row->show();
        rows[key] = row;
        cards[key] = card;
        return row;
    }

    // A horizontal drag on the row's label, `dx` pixels, `steps` moves `stepMs` apart.
    void swipe(const QString &key, int dx, int steps, int stepMs, bool release = true)
    {
        QLabel *label = cards[key]->label;
        // The drag starts at the centre of the label, mapped into window coordinates, since
        // uitest::drag takes its points there.
        const QPoint from = label->mapTo(&window, QPoint(label->width() / 2, label->height() / 2));
        uitest::drag(label, &window, from, from + QPoint(dx, 0), steps, stepMs, release);
    }

    // The offset is a fraction of the row width: -0.3 is the end pane fully open and 1.0 the start
    // pane fully open.
    qreal offset(const QString &key) { return rows[key]->offset(); }

    QWidget window;
    QVBoxLayout *list;
    SwipeGroup group;
    // These maps are keyed by row key. removed counts completed removals per row, and taps counts
    // action taps under "<key>:<action>".
    std::map<QString, SwipeRow *> rows;
    std::map<QString, Card *> cards;
    std::map<QString, int> taps;
    std::map<QString, int> removed;
};

struct SwipeCase
{
    const char *name;
    int dx; // pixels on a row 400 wide; negative reveals the end pane (extent 120)
    int steps;
    int stepMs;
    // The offset the row must rest at once the drag has been released and every animation has
    // finished.
    qreal endsAt;
};

class SwipeSettleTest : public SwipeRowTest, public ::testing::WithParamInterface<SwipeCase>
{
};

TEST_P(SwipeSettleTest, SettlesOpenOrClosed)
{
    const SwipeCase &c = GetParam();
    swipe(QStringLiteral("2"), c.dx, c.steps, c.stepMs);
    // finishAll runs each pending settle animation to its end, so the offset read next is the
    // resting one.
    animations.finishAll();
    EXPECT_NEAR(offset(QStringLiteral("2")), c.endsAt, 1e-9) << c.name;
    EXPECT_TRUE(removed.empty());
    if (c.endsAt == 0) {
        EXPECT_EQ(group.find(QStringLiteral("2")), nullptr) << "a row at rest keeps no state";
    }
}

// Worked cases on the 120-pixel end pane. A slow -80 is two thirds of the pane and settles open,
// while a slow -40 is a third and settles closed. The same -40 in 10 ms steps opens, so speed can
// outweigh distance. -280 is 0.7 of the row, under the 0.75 dismissal point, so it settles open.
// +250 reveals the start pane, which settles fully open at 1.0.
INSTANTIATE_TEST_SUITE_P(Gestures, SwipeSettleTest,
                         ::testing::Values(SwipeCase{"slow, two thirds of the pane", -80, 8, 100, -0.3},
                                           SwipeCase{"slow, a third of the pane", -40, 4, 100, 0.0},
                                           SwipeCase{"quick flick", -40, 4, 10, -0.3},
                                           SwipeCase{"slow, far past the pane but short of dismissal", -280, 28, 100,
                                                     -0.3},
                                           SwipeCase{"under the drag slop", -5, 1, 10, 0.0},
                                           SwipeCase{"towards the end reveals the start pane", 250, 25, 100, 1.0}),
                         [](const ::testing::TestParamInfo<SwipeCase> &param) {
                             // gtest accepts only letters, digits and underscores in parameter
                             // names, so "quick flick" becomes quick_flick.
                             std::string name = param.param.name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST_F(SwipeRowTest, ContentFollowsThePointerFromTheTouchDownPoint)
{
    // Because the press is kept down, the offset is read mid-drag: -60 pixels of 400 is -0.15. The
    // card sits at x -60, with no slop taken off the distance.
    swipe(QStringLiteral("1"), -60, 3, 100, false);
    EXPECT_NEAR(offset(QStringLiteral("1")), -0.15, 1e-9);
    EXPECT_EQ(cards[QStringLiteral("1")]->x(), -60);
    // A non-dismissible pane stops at its extent; the end pane may go on.
    swipe(QStringLiteral("1"), -300, 10, 100, false);
    QTest::mouseRelease(cards[QStringLiteral("1")]->label, Qt::LeftButton, {}, {}, 300);
}

TEST_F(SwipeRowTest, DismissPastThreeQuartersRemovesTheRowOnce)
{
    const QString key = QStringLiteral("2");
    // Counts the group's dismissed signal, which must fire exactly once and carry the row key.
    QSignalSpy dismissed(&group, &SwipeGroup::dismissed);
    // -320 pixels is 0.8 of the row, past the 0.75 dismissal point, so the release starts the
    // slide-out at once.
    swipe(key, -320, 32, 100);
    SwipeController *row = group.find(key);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->phase(), SwipeController::Phase::Dismissing);

    // It slides out in 300 ms; the collapse follows, 300 ms.
    animations.advanceBy(299ms);
    EXPECT_EQ(row->phase(), SwipeController::Phase::Dismissing);
    EXPECT_GT(offset(key), -1.0);
    animations.advanceBy(1ms);
    EXPECT_EQ(row->phase(), SwipeController::Phase::Collapsing);
    EXPECT_EQ(offset(key), -1.0);
    EXPECT_TRUE(removed.empty()) << "removal waits for the collapse";

    // Input during the way out does nothing, nor does it hold up the collapse.
    swipe(key, 200, 10, 100);
    QTest::mouseClick(cards[key]->button, Qt::LeftButton);
    animations.advanceBy(299ms);
    EXPECT_EQ(row->phase(), SwipeController::Phase::Collapsing);
    EXPECT_TRUE(removed.empty());
    animations.advanceBy(1ms);
    EXPECT_EQ(row->phase(), SwipeController::Phase::Dismissed);
    EXPECT_FALSE(animations.anyRunning());
    EXPECT_EQ(removed[key], 1);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(dismissed.at(0).at(0).toString(), key);
    // Activating the layout applies the zero height now instead of on a later event-loop pass.
    window.layout()->activate();
    EXPECT_EQ(rows[key]->height(), 0);
    // Row 1 covers 0 to 60 and row 2 has collapsed to nothing, so row 3 starts at 60.
    EXPECT_EQ(rows[QStringLiteral("3")]->y(), 60) << "the row below moved up";

    // Nothing more happens, whatever comes later.
    swipe(key, -320, 32, 100);
    group.closeAll();
    animations.finishAll();
    EXPECT_EQ(removed[key], 1);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(removed.size(), 1u);
}

TEST_F(SwipeRowTest, ADragShortOfThreeQuartersLeavesTheRow)
{
    const QString key = QStringLiteral("1");
    swipe(key, -296, 37, 100); // 0.74 of the width
    animations.finishAll();
    EXPECT_TRUE(removed.empty());
    EXPECT_NEAR(offset(key), -0.3, 1e-9) << "it stays open on its pane";
    EXPECT_EQ(rows[key]->height(), 60);
}

TEST_F(SwipeRowTest, OnlyOneRowIsOpenAtATime)
{
    // -100 pixels is five sixths of the 120-pixel pane, so the row settles open.
    swipe(QStringLiteral("1"), -100, 10, 100);
    animations.finishAll();
    EXPECT_NEAR(offset(QStringLiteral("1")), -0.3, 1e-9);

    // Dragging another row closes the first as soon as the drag starts.
    swipe(QStringLiteral("2"), 60, 3, 100, false);
    animations.finishAll();
    // Row 2's press is still held here, so row 1 closed when the drag started, not when it was
    // released.
    EXPECT_EQ(offset(QStringLiteral("1")), 0.0);
    QTest::mouseRelease(cards[QStringLiteral("2")]->label, Qt::LeftButton, {}, {}, 100);

    // Opening one by code (the row's "more" button) closes the other.
    rows[QStringLiteral("3")]->open(SwipeSide::End);
    animations.finishAll();
    EXPECT_EQ(offset(QStringLiteral("2")), 0.0);
    EXPECT_NEAR(offset(QStringLiteral("3")), -0.3, 1e-9);
    EXPECT_EQ(group.find(QStringLiteral("1")), nullptr);
    EXPECT_EQ(group.find(QStringLiteral("2")), nullptr);
}

TEST_F(SwipeRowTest, ActionsTapAndClose)
{
    const QString key = QStringLiteral("2");
    SwipeRow *row = rows[key];
    // Opening by code settles at the full pane width. The clicks below then hit the action
    // rectangles in row coordinates.
    row->open(SwipeSide::End);
    animations.finishAll();

    // Edit (closes on tap) sits at 280..340, Delete at 340..400.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(300, 30));
    EXPECT_EQ(taps[key + QStringLiteral(":edit")], 1);
    animations.finishAll();
    EXPECT_EQ(offset(key), 0.0);

    // Delete does not close: it dismisses the row with a collapse, then removes it once.
    row->open(SwipeSide::End);
    animations.finishAll();
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(370, 30));
    EXPECT_EQ(taps[key + QStringLiteral(":delete")], 1);
    // Delete's tap calls group.dismiss, so the row's controller is Dismissing right after the
    // click.
    EXPECT_EQ(group.find(key)->phase(), SwipeController::Phase::Dismissing);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(370, 30)); // a second tap on the way out
    animations.finishAll();
    // The tap during the slide-out was ignored, and the removal was counted once in total.
    EXPECT_EQ(taps[key + QStringLiteral(":delete")], 1);
    EXPECT_EQ(removed[key], 1);
}

TEST_F(SwipeRowTest, ADragTakesThePressBackFromTheContent)
{
    const QString key = QStringLiteral("1");
    QPushButton *button = cards[key]->button;
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);

    // The press lands 5 pixels inside the button, so the button and not the label receives it.
    const QPoint from = button->mapTo(&window, QPoint(5, 5));
    uitest::drag(button, &window, from, from + QPoint(-100, 0), 10, 100, false);
    // Once the drag has passed the slop, the row has taken the press away, so the button is no
    // longer down and its release can't click.
    EXPECT_FALSE(button->isDown());
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->mapFromGlobal(window.mapToGlobal(from + QPoint(-100, 0))),
                        100);
    EXPECT_EQ(clicked.count(), 1);
    animations.finishAll();
    // The 100-pixel drag is over half the 120-pixel pane, so the row settles open.
    EXPECT_NEAR(offset(key), -0.3, 1e-9);

    // With the pane open, a tap on the content closes it and does not click.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    animations.finishAll();
    EXPECT_EQ(offset(key), 0.0);
}

TEST_F(SwipeRowTest, VerticalMovesAndRowsWithoutPanesDoNotSwipe)
{
    const QString key = QStringLiteral("1");
    QLabel *label = cards[key]->label;
    const QPoint from = label->mapTo(&window, QPoint(20, 20));
    // A move of 60 pixels down against 40 across is mostly vertical, so no swipe starts and the
    // group creates no state for the row.
    uitest::drag(label, &window, from, from + QPoint(-40, 60), 6, 100);
    EXPECT_EQ(offset(key), 0.0);
    EXPECT_EQ(group.find(key), nullptr);

    rows[key]->setConfig({}); // like the all-devices row: no panes
    // With no panes, drags in either direction leave the row at rest.
    swipe(key, -200, 10, 100);
    swipe(key, 200, 10, 100);
    EXPECT_EQ(offset(key), 0.0);
    EXPECT_EQ(group.find(key), nullptr);
}

TEST_F(SwipeRowTest, ClosesWhenTheListScrolls)
{
    QScrollArea area;
    // An area 100 pixels tall cannot show five 60-pixel rows, so its content can scroll.
    area.resize(400, 100);
    auto *inner = new QWidget;
    auto *layout = new QVBoxLayout(inner);
    std::vector<SwipeRow *> scrolled;
    for (int i = 0; i < 5; ++i) {
        auto *row = new SwipeRow(&group);
        row->setKey(QStringLiteral("s%1").arg(i));
        row->setConfig(configFor(row->key()));
        row->setContent(new Card(row->key()));
        layout->addWidget(row);
        scrolled.push_back(row);
    }
    area.setWidget(inner);
    area.setWidgetResizable(true);
    area.show();
    group.closeOnScroll(&area);
    // Jump opens without animation, so the offset is already set on the next line.
    scrolled[0]->open(SwipeSide::End, Motion::Jump);
    EXPECT_NE(scrolled[0]->offset(), 0.0);
    // Moving the scroll bar is the only trigger here. finishAll then completes the closing
    // animation.
    area.verticalScrollBar()->setValue(20);
    animations.finishAll();
    EXPECT_EQ(scrolled[0]->offset(), 0.0);
}

TEST_F(SwipeRowTest, RowsKeepTheirStateByKeyAcrossRebuilds)
{
    // Jump opens the row at once, so the state is in the group before the widgets are deleted.
    rows[QStringLiteral("2")]->open(SwipeSide::End, Motion::Jump);
    // The list rebuilds: the old widgets go, new ones come with the same keys.
    for (auto &[key, row] : rows)
        delete row;
    rows.clear();
    for (const char *key : {"1", "2", "3"})
        addRow(QString::fromLatin1(key));
    window.layout()->activate();
    // -0.3 of 400 is -120, which shows as the new card's x once the layout has run.
    EXPECT_NEAR(offset(QStringLiteral("2")), -0.3, 1e-9);
    EXPECT_EQ(cards[QStringLiteral("2")]->x(), -120);
    EXPECT_EQ(offset(QStringLiteral("1")), 0.0);

    // A widget reused for another key shows that key's state.
    rows[QStringLiteral("2")]->setKey(QStringLiteral("9"));
    EXPECT_EQ(rows[QStringLiteral("2")]->offset(), 0.0);
    EXPECT_EQ(cards[QStringLiteral("2")]->x(), 0);
    rows[QStringLiteral("2")]->setKey(QStringLiteral("2"));
    EXPECT_EQ(cards[QStringLiteral("2")]->x(), -120);

    // A dismissed row rebuilt before its removal stays collapsed, and comes
    // back when its key is forgotten (the removal failed).
    rows[QStringLiteral("3")]->dismiss(SwipeSide::End, 300ms);
    animations.finishAll();
    delete rows[QStringLiteral("3")];
    rows.erase(QStringLiteral("3"));
    SwipeRow *again = addRow(QStringLiteral("3"));
    window.layout()->activate();
    // The group still holds key 3 as dismissed, so a new widget bound to that key comes up with
    // zero height.
    EXPECT_EQ(again->height(), 0);
    // Dropping the key's state lets the same widget return to full height and to rest.
    group.forget(QStringLiteral("3"));
    window.layout()->activate();
    EXPECT_EQ(again->height(), 60);
    EXPECT_EQ(again->offset(), 0.0);
}

TEST_F(SwipeRowTest, AFewReusedRowsServeTenThousandKeys)
{
    // A lazy list: eight row widgets, rebound to whichever keys are in view.
    std::vector<SwipeRow *> pool;
    for (int i = 0; i < 8; ++i) {
        auto *row = new SwipeRow(&group);
        // These widgets sit in no layout, so they are sized by hand. A width of 400 gives the -120
        // content position checked below.
        row->setContent(new Card(QString()));
        row->resize(400, 60);
        pool.push_back(row);
    }
    auto showFrom = [&](int first) {
        for (int i = 0; i < 8; ++i) {
            const QString key = QString::number(first + i);
            pool[size_t(i)]->setKey(key);
            pool[size_t(i)]->setConfig(configFor(key));
        }
    };
    // Binds the keys 4996 to 5003, so pool[4] holds key 5000.
    showFrom(4996);
    pool[4]->open(SwipeSide::End, Motion::Jump); // key 5000
    // Binding keys 0 to 7 shows every widget at rest, even the one that was open, because state
    // follows the key and not the widget.
    showFrom(0);
    for (SwipeRow *row : pool)
        EXPECT_EQ(row->offset(), 0.0);
    // Binds keys 4999 to 5006, so key 5000 now lands in pool[1].
    showFrom(4999);
    EXPECT_NEAR(pool[1]->offset(), -0.3, 1e-9) << "key 5000 is still open in another widget";
    EXPECT_EQ(pool[1]->content()->x(), -120);
    int held = 0;
    for (int key = 0; key < 10000; ++key)
        held += group.find(QString::number(key)) != nullptr;
    EXPECT_EQ(held, 1) << "only rows away from rest keep state";
    // Closing with Jump brings the open key back to rest at once, and the group then drops its
    // state.
    group.closeAll(Motion::Jump);
    EXPECT_EQ(group.find(QStringLiteral("5000")), nullptr);
    qDeleteAll(pool);
}

TEST_F(SwipeRowTest, TouchpadSwipeOpensAndClosesThePane)
{
    const QString key = QStringLiteral("1");
    QLabel *label = cards[key]->label;
    // Sends a phased wheel event with a pixel delta of dx and an angle delta of 3 * dx, as a
    // touchpad would.
    auto send = [&](Qt::ScrollPhase phase, int dx) {
        QWheelEvent event(QPointF(20, 20), label->mapToGlobal(QPointF(20, 20)), QPoint(dx, 0), QPoint(dx * 3, 0),
                          Qt::NoButton, Qt::NoModifier, phase, false);
        QApplication::sendEvent(label, &event);
    };
    send(Qt::ScrollBegin, 0);
    // Five updates of -16 make -80 pixels. The expected -0.2 (80 of 400) shows that the row
    // follows the pixel delta and not the angle delta.
    for (int i = 0; i < 5; ++i)
        send(Qt::ScrollUpdate, -16);
    EXPECT_NEAR(offset(key), -0.2, 1e-9);
    // ScrollEnd acts as the release: 80 of the pane's 120 pixels settles open.
    send(Qt::ScrollEnd, 0);
    animations.finishAll();
    EXPECT_NEAR(offset(key), -0.3, 1e-9);

    send(Qt::ScrollBegin, 0);
    // +100 from -120 leaves -20 pixels, a sixth of the pane, so the row settles closed.
    send(Qt::ScrollUpdate, 100);
    send(Qt::ScrollEnd, 0);
    animations.finishAll();
    EXPECT_EQ(offset(key), 0.0);
}

TEST_F(SwipeRowTest, ATouchSwipeOpensThePaneWithoutClickingTheContent)
{
    const QString key = QStringLiteral("2");
    QPushButton *button = cards[key]->button;
    QSignalSpy clicked(button, &QPushButton::clicked);
    const QPoint from = button->mapTo(&window, QPoint(10, 10));
    // Drags 100 pixels by touch in 5 steps from a point on the button. The button must see no
    // click from it.
    uitest::touchDrag(&window, from, from - QPoint(100, 0), 5);
    animations.finishAll();
    EXPECT_NEAR(offset(key), -0.3, 1e-9);
    EXPECT_EQ(clicked.count(), 0);
}

TEST_F(SwipeRowTest, RightToLeftSwapsTheSides)
{
    // Right to left puts the start edge on the right, so +100 reveals the end pane and moves the
    // card right by 120.
    window.setLayoutDirection(Qt::RightToLeft);
    const QString key = QStringLiteral("1");
    swipe(key, 100, 10, 100); // towards the start edge, which is now on the right
    animations.finishAll();
    EXPECT_NEAR(offset(key), -0.3, 1e-9);
    EXPECT_EQ(cards[key]->x(), 120);
    const QImage image = uitest::shot(*rows[key], QStringLiteral("swipe-row-rtl-end-pane"));
    // The pane is mirrored: Delete takes 0 to 60 at the outer edge and Edit takes 60 to 120.
    EXPECT_EQ(image.pixelColor(30, 30), deleteRed) << "the end pane lies on the left";
    EXPECT_EQ(image.pixelColor(90, 30), editBlack);
}

TEST_F(SwipeRowTest, OpenPaneLook)
{
    const QString key = QStringLiteral("2");
    rows[key]->open(SwipeSide::End, Motion::Jump);
    const QImage end = uitest::shot(window, QStringLiteral("swipe-row-end-pane"));
    // Compares the whole window with a stored reference image before the spot checks below.
    EXPECT_TRUE(
        testsupport::matchesReference(end, QStringLiteral("platform/ui"), QStringLiteral("swipe-row-end-pane")));
    // Row 2 spans y 60..120; Edit 280..340 black, Delete 340..400 red, the card moved 120 left.
    EXPECT_EQ(end.pixelColor(285, 65), editBlack);
    EXPECT_EQ(end.pixelColor(395, 115), deleteRed);
    EXPECT_EQ(end.pixelColor(345, 65), deleteRed);
    EXPECT_EQ(end.pixelColor(275, 65), cardColor);
    // The labels are drawn in white on both.
    auto hasWhite = [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            for (int y = 60; y < 120; ++y)
                if (end.pixelColor(x, y).lightness() > 200)
                    return true;
        return false;
    };
    EXPECT_TRUE(hasWhite(280, 340));
    EXPECT_TRUE(hasWhite(340, 400));
    EXPECT_EQ(end.pixelColor(200, 30), cardColor) << "row 1 untouched";

    // The start pane covers the whole row with four equal actions.
    rows[key]->open(SwipeSide::Start, Motion::Jump);
    const QImage start = uitest::shot(window, QStringLiteral("swipe-row-start-pane"));
    // An extent of 1.0 over 400 pixels gives four actions of 100 pixels each. Every sample sits 3
    // pixels into one action and 3 pixels below row 2's top at 60.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(start.pixelColor(i * 100 + 3, 63), startColors[i]) << i;
}

TEST_F(SwipeRowTest, DismissalIsDrawnAsAnInverseDrawer)
{
    const QString key = QStringLiteral("2");
    // Scrolling in: at 0.15 only the inner half of the pane shows, Edit.
    swipe(key, -60, 3, 100, false);
    // grab renders the row alone, so pixel positions are in the row's own coordinates.
    QImage image = rows[key]->grab().toImage();
    EXPECT_EQ(image.pixelColor(345, 30), editBlack) << "the pane scrolls in with the row";
    EXPECT_EQ(image.pixelColor(395, 30), editBlack);
    EXPECT_EQ(image.pixelColor(335, 30), cardColor);
    QTest::mouseRelease(cards[key]->label, Qt::LeftButton, {}, {}, 300);
    animations.finishAll();
    ASSERT_NEAR(offset(key), -0.3, 1e-9);

    // Past the pane, towards dismissal: Edit rides on the content edge while
    // Delete grows from the row's edge over it.
    swipe(key, -140, 7, 100, false);
    ASSERT_NEAR(offset(key), -0.65, 1e-9);
    image = uitest::shot(*rows[key], QStringLiteral("swipe-row-dismissing"));
    // 260 px exposed, progress (0.65 - 0.3) / 0.7 = 0.5: Edit at 140..200,
    // Delete from 400 - (260 - 60 * 0.5) = 170 to the edge, over Edit's right half.
    EXPECT_EQ(image.pixelColor(135, 30), cardColor);
    EXPECT_EQ(image.pixelColor(145, 30), editBlack);
    EXPECT_EQ(image.pixelColor(165, 30), editBlack);
    EXPECT_EQ(image.pixelColor(175, 30), deleteRed);
    EXPECT_EQ(image.pixelColor(395, 30), deleteRed);
    QTest::mouseRelease(cards[key]->label, Qt::LeftButton, {}, {}, 300);
    animations.finishAll();
    EXPECT_TRUE(removed.empty()) << "0.65 is short of dismissal";
}

TEST(SwipePanePainter, LayoutTable)
{
    // An extent of 0.4 of 400 is 160 pixels, which flex 1:3 splits into 40 and 120.
    SwipeActionPane pane{.extentRatio = 0.4, .actions = {}, .dismissal = SwipeDismissal{}};
    pane.actions.push_back(SwipeAction{.label = QStringLiteral("a"), .background = Qt::black, .flex = 1});
    pane.actions.push_back(SwipeAction{.label = QStringLiteral("b"), .background = Qt::red, .flex = 3});
    const QRectF row(0, 0, 400, 50);
    struct Case
    {
        SwipeSide side;
        qreal offset;
        bool rtl;
        std::vector<std::pair<int, QRectF>> expected; // drawing order
    };
    // At -0.2 only 80 pixels show, yet the actions keep their full size and sit 80 pixels further
    // right, so b runs past the row's edge. In every case the action at the row's outer edge comes
    // last in drawing order. For the start side that puts b before a, and RTL mirrors the start
    // case onto the right edge.
    const Case cases[] = {
        {SwipeSide::End, -0.4, false, {{0, QRectF(240, 0, 40, 50)}, {1, QRectF(280, 0, 120, 50)}}},
        {SwipeSide::End, -0.2, false, {{0, QRectF(320, 0, 40, 50)}, {1, QRectF(360, 0, 120, 50)}}},
        {SwipeSide::Start, 0.4, false, {{1, QRectF(40, 0, 120, 50)}, {0, QRectF(0, 0, 40, 50)}}},
        {SwipeSide::Start, 0.4, true, {{1, QRectF(240, 0, 120, 50)}, {0, QRectF(360, 0, 40, 50)}}},
        // Dismissing, fully out: the outer action covers the row.
        {SwipeSide::End, -1.0, false, {{0, QRectF(0, 0, 40, 50)}, {1, QRectF(0, 0, 400, 50)}}},
    };
    for (const Case &c : cases) {
        const auto placed = SwipePanePainter::layout(row, pane, c.side, c.offset, c.rtl);
        ASSERT_EQ(placed.size(), c.expected.size()) << c.offset;
        for (size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].index, c.expected[i].first) << c.offset << " " << i;
            EXPECT_EQ(placed[i].rect, c.expected[i].second) << c.offset << " " << i;
        }
    }
    // defaultForeground gives white on deleteRed's value and black on opaque white.
    EXPECT_EQ(SwipePanePainter::defaultForeground(QColor(0xFFF44336)), QColor(Qt::white));
    EXPECT_EQ(SwipePanePainter::defaultForeground(QColor(0xFFFFFFFF)), QColor(Qt::black));
}

} // namespace
