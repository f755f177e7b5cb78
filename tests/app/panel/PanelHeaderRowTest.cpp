/*
 * Checks the header row that panel pages put above their content: its layout in a 360 by 40 box,
 * the back button that appears once the page stack holds more than one page, and the colours it
 * paints under each theme. Each test builds its cubits with testsupport::TestCubits and hands the
 * provider to the Page helper, which creates the row on a plain widget and shows it. Colour checks
 * go through shows(), which searches a rectangle of a grabbed image for a colour within a small
 * tolerance, so antialiased text passes without the test naming exact pixels.
 */
#include "constants/app-theme.h"
#include "cubit/device_management_cubit/device_management_cubit.h"
#include "support/TestCubits.h"
#include "widgets/panel-header-row.widget.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace app;
using platform::bloc::makeState;
using platform::plugins::Brightness;

// Whether any pixel of `image` inside `area` is (almost) `color`.
bool shows(const QImage &image, const QRect &area, const QColor &color)
{
    // Both loops run inclusively, because QRect::bottom() and right() are the last pixel inside
    // the rectangle; an empty rectangle skips them and the function returns false.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Every channel must differ by less than 16 and alpha is not compared, so one pixel
            // near the colour is enough, even at the edge of an antialiased glyph.
            if (qAbs(pixel.red() - color.red()) < 16 && qAbs(pixel.green() - color.green()) < 16 &&
                qAbs(pixel.blue() - color.blue()) < 16)
                return true;
        }
    }
    return false;
}

// The row as a page lays it out, on a backdrop of the page's colour.
struct Page
{
    // The row and the page are both 360 by 40, so the row fills the page and a grab covers exactly
    // the row; a trailing control, when given, ends up a child of the row, as the trailing-control
    // test checks.
    explicit Page(CubitProvider &cubits, QWidget *trailing = nullptr)
    {
        // Without auto-fill the page would not paint its palette's Window colour behind the row,
        // and the grab would not show the backdrop.
        page.setAutoFillBackground(true);
        row = panelHeaderRow(cubits, QStringLiteral("Add Device"), trailing, &page);
        row->setGeometry(0, 0, 360, 40);
        page.resize(360, 40);
        page.show();
    }

    // The backdrop goes into the palette at grab time rather than in the constructor, so a test
    // can change it between grabs, as the theme loop does.
    QImage grab()
    {
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, backdrop);
        page.setPalette(palette);
        return page.grab().toImage();
    }

    QWidget page;
    PanelHeaderRow *row = nullptr;
    // Read only by grab(); a test sets it before grabbing.
    QColor backdrop;
};

// With only the folder list on the stack there is no back button, yet the title still keeps a
// 30-pixel box on each side.
TEST(PanelHeaderRow, OnTheFirstPageHasNoWayBack)
{
    testsupport::TestCubits cubits;
    Page page(cubits.provider);
    EXPECT_EQ(page.row->backButton(), nullptr);
    // The title is centred between two boxes of 30.
    EXPECT_EQ(page.row->titleLabel()->x(), 30);
    // 300 is what is left of 360 after the two 30-pixel boxes.
    EXPECT_EQ(page.row->titleLabel()->width(), 300);
    EXPECT_EQ(page.row->titleLabel()->text(), "Add Device");
    EXPECT_EQ(page.row->titleLabel()->alignment(), Qt::AlignCenter);
    EXPECT_EQ(page.row->titleLabel()->font().pixelSize(), 21);
}

// Pushing AddGroupState makes the stack two deep, so the row gets a back button; one click must
// pop to the folder list and play exactly one selection click through the provider's haptics.
TEST(PanelHeaderRow, BackGoesOnePageBackWithASelectionClick)
{
    testsupport::TestCubits cubits;
    auto &pages = cubits.provider.get<DeviceManagementCubit>();
    pages.push(makeState<AddGroupState>());
    Page page(cubits.provider);
    QAbstractButton *back = page.row->backButton();
    ASSERT_NE(back, nullptr);
    // The 30 by 30 button is centred in the 40-high row: (40 - 30) / 2 = 5.
    EXPECT_EQ(back->geometry(), QRect(0, 5, 30, 30));

    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(pages.stack().size(), 1u);
    EXPECT_TRUE(pages.state().is<FolderListState>());
    EXPECT_EQ(cubits.haptics->played, QStringList{"selectionClick"});
}

TEST(PanelHeaderRow, KeepsTheTitleCentredBesideATrailingControl)
{
    testsupport::TestCubits cubits;
    auto *trailing = new QWidget;
    trailing->setFixedSize(30, 30);
    Page page(cubits.provider, trailing);
    EXPECT_EQ(trailing->parentWidget(), page.row);
    // 330 = 360 - 30, which mirrors the back button's box on the left, so the title keeps the same
    // x and width as on a page without a control.
    EXPECT_EQ(trailing->geometry(), QRect(330, 5, 30, 30));
    EXPECT_EQ(page.row->titleLabel()->x(), 30);
    EXPECT_EQ(page.row->titleLabel()->width(), 300);
}

// The cubits start in Light and the appearance is then switched on the same row for each case, so
// the test checks that the row follows later brightness changes and not just its starting theme.
TEST(PanelHeaderRow, PaintsTitleAndChevronInTheThemesTextColour)
{
    const struct
    {
        const char *name;
        Brightness brightness;
        const AppTheme &theme;
    } cases[] = {{"light", Brightness::Light, lightTheme()}, {"dark", Brightness::Dark, darkTheme()}};
    testsupport::TestCubits cubits(Brightness::Light);
    cubits.provider.get<DeviceManagementCubit>().push(makeState<AddGroupState>());
    Page page(cubits.provider);
    // The back button's own rectangle, taken from the previous test.
    const QRect chevron(0, 5, 30, 30);
    const QRect title = page.row->titleLabel()->geometry();

    // Switched from one to the other, as the appearance changes.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        cubits.appearance->setBrightness(c.brightness);
        // The backdrop is set to the theme's background so the grab looks like a page of that
        // theme.
        page.backdrop = c.theme.backgroundColor;
        const QImage image = page.grab();
        EXPECT_TRUE(shows(image, chevron, c.theme.textColor));
        EXPECT_TRUE(shows(image, title, c.theme.textColor));
    }
}

} // namespace
