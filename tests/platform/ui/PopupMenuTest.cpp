#include "platform/ui/PopupMenu.h"
#include "support/UiTestSupport.h"

#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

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
        PopupMenuStyle style = styles::popupMenu;
        style.background = fill;
        menu.setStyle(style);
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
    EXPECT_EQ(menu.mapToGlobal(menu.itemRect(3).topLeft().toPoint()).y(), anchor->mapToGlobal(QPoint(0, 0)).y());

    const QImage image = uitest::shot(menu, QStringLiteral("popup-menu"));
    const QRectF home = menu.itemRect(2);
    EXPECT_EQ(image.pixelColor(int(home.right() - 4), int(home.center().y())), fill);
    EXPECT_EQ(image.pixelColor(int(home.left() + 16 + 10), int(home.center().y())), text) << "the icon";

    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.itemRect(2).center().toPoint());
    ASSERT_EQ(triggered.count(), 1);
    EXPECT_EQ(triggered.at(0).at(0).toString(), QStringLiteral("Home"));
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(cancelled.count(), 0);
}

TEST_F(PopupMenuTest, EscapeCancelsAndKeysChoose)
{
    QSignalSpy triggered(&menu, &PopupMenu::triggered);
    QSignalSpy cancelled(&menu, &PopupMenu::cancelled);
    menu.popup(anchor);
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.itemRect(1).center().toPoint()); // the divider
    EXPECT_TRUE(menu.isVisible());
    QTest::keyClick(&menu, Qt::Key_Escape);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(triggered.count(), 0);

    menu.setInitialValue(QStringLiteral("-1"));
    menu.popup(anchor);
    QTest::keyClick(&menu, Qt::Key_Down); // over the divider to Home
    QTest::keyClick(&menu, Qt::Key_Return);
    ASSERT_EQ(triggered.count(), 1);
    EXPECT_EQ(triggered.at(0).at(0).toString(), QStringLiteral("Home"));
    EXPECT_EQ(cancelled.count(), 1);
}

} // namespace
