/*
 * Checks that WidgetHelper::getBounds returns a widget's rect in its top-level window's
 * coordinates. The offsets of its parents are summed, and the window's own position on screen is
 * left out.
 */
#include "widgets/widget.helper.h"

#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(WidgetHelper, BoundsAreInTheWindowsCoordinates)
{
    QWidget window;
    window.setGeometry(300, 200, 200, 300);
    auto *panel = new QWidget(&window);
    panel->setGeometry(10, 100, 180, 150);
    auto *field = new QWidget(panel);
    field->setGeometry(5, 40, 170, 30);
    window.show();

    // The field at (5, 40) inside the panel at (10, 100) gives 10 + 5 = 15 and 100 + 40 = 140.
    EXPECT_EQ(app::WidgetHelper::getBounds(*field), QRect(15, 140, 170, 30));
    EXPECT_EQ(app::WidgetHelper::getBounds(window), QRect(0, 0, 200, 300));

    // A scrolled panel moves its children with it.
    panel->move(10, 60);
    // With the panel moved to y = 60, the field's top becomes 60 + 40 = 100.
    EXPECT_EQ(app::WidgetHelper::getBounds(*field), QRect(15, 100, 170, 30));
}

} // namespace
