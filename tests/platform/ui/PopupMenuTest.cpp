/*
 * Checks PopupMenu: placement over its anchor, painting, choosing by mouse or keys, cancelling,
 * and scrolling a list taller than the window. A short fixture menu has "No folder", a divider and
 * two items with icons. A long fixture menu has "No folder", a divider and 100 folders, which
 * forces scrolling. Each test calls setInitialValue before popup(), and that item is drawn over
 * the anchor wherever the menu can move or scroll that far. triggered carries the value of the
 * item chosen; cancelled is emitted when the menu is dismissed.
 */
#include "platform/ui/PopupMenu.h"
#include "platform/ui/ScrollIndicator.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Three colours: `hint` for the "No folder" text, `text` for the other labels and icons, and
// `fill` for the menu background.
const QColor hint(0xFF9E9E9E);
const QColor text(0xFF202020);
const QColor fill(0xFFF1F1F1);

class PopupMenuTest : public ::testing::Test
{
protected:
    PopupMenuTest()
    {
        window.resize(400, 600);
        anchor = new QWidget(&window);
        anchor->setGeometry(20, 300, 300, 45);
        window.show();
        // Starts from the shared style and replaces only the background, so screenshots can
        // compare pixels with `fill`.
        PopupMenuStyle style = styles::popupMenu;
        style.background = fill;
        menu.setStyle(style);
        // Indices are 0 for "No folder", 1 for the divider, 2 for Home and 3 for Work.
        std::vector<PopupMenuItem> items;
        items.push_back(PopupMenuItem{
            .value = QStringLiteral("-1"), .label = QStringLiteral("No folder"), .textColor = hint, .pixelSize = 12});
        items.push_back(PopupMenuItem::makeDivider());
        for (const char *name : {"Home", "Work"})
            items.push_back(
                PopupMenuItem{.value = QString::fromLatin1(name),
                              .label = QString::fromLatin1(name),
                              .icon = [](QPainter &p, const QRectF &box, const QColor &c) { p.fillRect(box, c); },
                              .textColor = text,
                              .pixelSize = 12});
        menu.setItems(items);
    }

    QWidget window;
    QWidget *anchor;
    PopupMenu menu;
};

TEST_F(PopupMenuTest, OpensWithTheInitialItemOverTheAnchorAndReportsTheChoice)
{
    QSignalSpy triggered(&menu, &PopupMenu::triggered);
    QSignalSpy cancelled(&menu, &PopupMenu::cancelled);
    menu.setInitialValue(QStringLiteral("Work"));
    menu.popup(anchor);
    ASSERT_TRUE(menu.isVisible());
    // Items 48 high, a 16-high divider, 8 above and below.
    EXPECT_EQ(menu.itemRect(3).height(), 48);
    EXPECT_EQ(menu.itemRect(1).height(), 16);
    // The initial item Work (index 3) is placed at the same screen height as the top of the
    // anchor.
    EXPECT_EQ(menu.mapToGlobal(menu.itemRect(3).topLeft().toPoint()).y(), anchor->mapToGlobal(QPoint(0, 0)).y());

    const QImage image = uitest::shot(menu, QStringLiteral("popup-menu"));
    const QRectF home = menu.itemRect(2);
    // Near the right end of the Home row only the background shows.
    EXPECT_EQ(image.pixelColor(int(home.right() - 4), int(home.center().y())), fill);
    // The pixel 26 pixels in from the row's left edge falls inside the icon, which is painted in
    // the text colour.
    EXPECT_EQ(image.pixelColor(int(home.left() + 16 + 10), int(home.center().y())), text) << "the icon";

    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.itemRect(2).center().toPoint());
    ASSERT_EQ(triggered.count(), 1);
    EXPECT_EQ(triggered.at(0).at(0).toString(), QStringLiteral("Home"));
    // Choosing an item closes the menu without reporting a cancel.
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(cancelled.count(), 0);
}

TEST_F(PopupMenuTest, EscapeCancelsAndKeysChoose)
{
    QSignalSpy triggered(&menu, &PopupMenu::triggered);
    QSignalSpy cancelled(&menu, &PopupMenu::cancelled);
    menu.popup(anchor);
    // A click on the divider chooses nothing and leaves the menu open.
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.itemRect(1).center().toPoint()); // the divider
    EXPECT_TRUE(menu.isVisible());
    QTest::keyClick(&menu, Qt::Key_Escape);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(triggered.count(), 0);

    menu.setInitialValue(QStringLiteral("-1"));
    menu.popup(anchor);
    // Down from "No folder" (index 0) skips the divider at index 1 and stops on Home at index 2.
    QTest::keyClick(&menu, Qt::Key_Down); // over the divider to Home
    QTest::keyClick(&menu, Qt::Key_Return);
    ASSERT_EQ(triggered.count(), 1);
    EXPECT_EQ(triggered.at(0).at(0).toString(), QStringLiteral("Home"));
    // The count is still the 1 from the earlier Escape, so Return chose an item and did not
    // cancel.
    EXPECT_EQ(cancelled.count(), 1);
}

// "No folder", a divider and 100 folders: far taller than the window.
class LongPopupMenuTest : public ::testing::Test
{
protected:
    // The same window and anchor as the short fixture, but with 102 items, so the card must scroll
    // to fit the window.
    LongPopupMenuTest()
    {
        window.resize(400, 600);
        anchor = new QWidget(&window);
        anchor->setGeometry(20, 300, 300, 45);
        window.show();
        std::vector<PopupMenuItem> items;
        items.push_back(PopupMenuItem{.value = QStringLiteral("-1"), .label = QStringLiteral("No folder")});
        items.push_back(PopupMenuItem::makeDivider());
        for (int i = 0; i < 100; ++i)
            items.push_back(PopupMenuItem{.value = QString::number(i), .label = QStringLiteral("Folder %1").arg(i)});
        menu.setItems(items);
    }

    // The index of the item for folder `n`.
    static int folder(int n) { return n + 2; }

    // True only if the item's whole rectangle lies within the visible card, not just part of it.
    bool shows(int index) const { return menu.cardRect().contains(menu.itemRect(index)); }

    QWidget window;
    QWidget *anchor;
    PopupMenu menu;
};

struct InitialCase
{
    const char *name;
    const char *value;
    int index;
    // When false, the item need only be visible and current, not level with the anchor.
    bool overAnchor; // the menu can move or scroll that far
};

class LongPopupMenuOpening : public LongPopupMenuTest, public ::testing::WithParamInterface<InitialCase>
{
};

TEST_P(LongPopupMenuOpening, FitsTheWindowAndShowsTheInitialItemOverTheAnchor)
{
    menu.setInitialValue(QString::fromLatin1(GetParam().value));
    menu.popup(anchor);
    ASSERT_TRUE(menu.isVisible());
    EXPECT_TRUE(window.geometry().contains(menu.geometry()))
        << "menu " << menu.geometry().y() << "+" << menu.height() << " in a window of " << window.height();
    // A positive maximum scroll confirms that the list does not fit and is cut to the window.
    EXPECT_GT(menu.maximumScroll(), 0);
    const int index = GetParam().index;
    EXPECT_TRUE(shows(index));
    EXPECT_EQ(menu.currentIndex(), index);
    if (GetParam().overAnchor) {
        EXPECT_EQ(menu.mapToGlobal(menu.itemRect(index).topLeft().toPoint()).y(),
                  anchor->mapToGlobal(QPoint(0, 0)).y());
    }
}

// For "No folder" the top item is not checked against the anchor. Folders 50 and 90 must line up
// with its top edge.
INSTANTIATE_TEST_SUITE_P(Initial, LongPopupMenuOpening,
                         ::testing::Values(InitialCase{"NoFolder", "-1", 0, false},
                                           InitialCase{"Folder50", "50", 52, true},
                                           InitialCase{"Folder90", "90", 92, true}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(LongPopupMenuTest, TheLastFolderShowsAtTheBottomWhenItCannotReachTheAnchor)
{
    menu.setInitialValue(QStringLiteral("99"));
    menu.popup(anchor);
    EXPECT_TRUE(shows(folder(99)));
    // Folder 99 cannot be lifted to the anchor, so the list scrolls fully and the last folder
    // shows at the bottom.
    EXPECT_EQ(menu.scrollOffset(), menu.maximumScroll());
}

TEST_F(LongPopupMenuTest, WheelDragAndKeysScrollTheItems)
{
    QSignalSpy triggered(&menu, &PopupMenu::triggered);
    menu.setInitialValue(QStringLiteral("-1"));
    menu.popup(anchor);
    ASSERT_EQ(menu.scrollOffset(), 0);

    // Wheel: a notch down scrolls on, a notch up back.
    const QPointF inside = menu.cardRect().center();
    const auto wheel = [&](int angle) {
        // A vertical angle delta of −120 is one notch downwards; +120 is one notch back up.
        QWheelEvent event(inside, menu.mapToGlobal(inside), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&menu, &event);
    };
    wheel(-120);
    EXPECT_GT(menu.scrollOffset(), 0);
    EXPECT_GT(menu.scrollIndicator()->opacity(), 0) << "shown while scrolling";
    wheel(120);
    EXPECT_EQ(menu.scrollOffset(), 0);

    // Drag: the items follow the pointer, and the release chooses nothing.
    const QPoint from = menu.cardRect().center().toPoint();
    // Dragging 200 pixels up scrolls by the same distance, within a pixel. The release after the
    // drag is not taken as a click.
    uitest::drag(&menu, from, from - QPoint(0, 200), 10, 10);
    EXPECT_NEAR(menu.scrollOffset(), 200, 1);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(triggered.count(), 0);

    // Keys: End to the last folder, Home back, Page Down a page on, each kept in view.
    QTest::keyClick(&menu, Qt::Key_End);
    EXPECT_EQ(menu.currentIndex(), folder(99));
    EXPECT_TRUE(shows(folder(99)));
    EXPECT_EQ(menu.scrollOffset(), menu.maximumScroll());
    QTest::keyClick(&menu, Qt::Key_Home);
    EXPECT_EQ(menu.currentIndex(), 0);
    EXPECT_EQ(menu.scrollOffset(), 0);
    QTest::keyClick(&menu, Qt::Key_PageDown);
    const int paged = menu.currentIndex();
    // Page Down moves the current item further than a few rows, which shows it moves by the
    // visible height.
    EXPECT_GT(paged, folder(5));
    EXPECT_TRUE(shows(paged));
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(&menu, Qt::Key_Down);
    EXPECT_EQ(menu.currentIndex(), paged + 30);
    EXPECT_TRUE(shows(paged + 30));

    // A click on an item scrolled into view chooses it.
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.itemRect(paged + 30).center().toPoint());
    ASSERT_EQ(triggered.count(), 1);
    // The folder number is the item index minus 2, for "No folder" and the divider.
    EXPECT_EQ(triggered.at(0).at(0).toString(), QString::number(paged + 30 - 2));
}

TEST(PopupMenuFrame, WithoutTranslucentWindowsTheMenuIsOpaqueWithAPlainOutline)
{
    // The offscreen platform, like X11 without a compositor, shows no translucency.
    ASSERT_FALSE(windowSystemShowsTranslucency());
    QWidget window;
    window.resize(400, 600);
    auto *anchor = new QWidget(&window);
    anchor->setGeometry(20, 300, 300, 45);
    window.show();
    PopupMenu menu;
    PopupMenuStyle style = styles::popupMenu;
    style.background = fill;
    menu.setStyle(style);
    menu.setItems({PopupMenuItem{.value = QStringLiteral("a"), .label = QStringLiteral("Home")},
                   PopupMenuItem{.value = QStringLiteral("b"), .label = QStringLiteral("Work")}});
    menu.popup(anchor);
    EXPECT_FALSE(menu.drawsShadow());
    EXPECT_FALSE(menu.testAttribute(Qt::WA_TranslucentBackground));
    // With no room kept for a shadow, the card fills the whole widget.
    EXPECT_EQ(menu.cardRect(), QRectF(menu.rect()));

    const QImage image = uitest::shot(menu, QStringLiteral("popup-menu-opaque"));
    // Every pixel opaque; the edge a light outline over the fill, never the dark of a shadow.
    const QColor edge(fill.red() - 61 * fill.red() / 255, fill.green() - 61 * fill.green() / 255,
                      fill.blue() - 61 * fill.blue() / 255);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            ASSERT_EQ(seen.alpha(), 255) << x << "," << y;
            // Only the one-pixel border is compared with the outline colour. Every pixel, inside
            // or on the border, must be fully opaque.
            const bool onEdge = x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1;
            if (onEdge) {
                ASSERT_TRUE(uitest::near(seen, edge, 2)) << x << "," << y << " " << seen.name().toStdString();
            }
        }
    // A pixel two pixels in from the left edge, a quarter of the way down, is plain fill, so the
    // outline is one pixel wide there.
    EXPECT_EQ(image.pixelColor(2, image.height() / 4), fill);
}

} // namespace
