#include "PagesTestSupport.h"
#include "pages/add-device.page.h"
#include "pages/folder-contents.page.h"
#include "pages/folder-list.page.h"
#include "platform/ui/CrossFadeSwitcher.h"
#include "platform/ui/SwipeRow.h"
#include "widgets/gradient-button.widget.h"
#include "widgets/input-field.widget.h"
#include "widgets/swipe-row-list.widget.h"

#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

using namespace app;
using namespace pagestest;
using platform::bloc::makeState;
using platform::plugins::Brightness;

const QColor backdrop(0xFF808080); // what lies behind the sheet in these shots

class PanelLook : public ::testing::TestWithParam<Brightness>
{
protected:
    PanelLook()
        : env(GetParam())
    {
        const qint64 office = env.addFolder(QStringLiteral("Office"));
        env.addFolder(QStringLiteral("Media"));
        env.addDevice(QStringLiteral("Office PC"), office);
        env.addDevice(QStringLiteral("NAS"), office, QStringLiteral("aa-bb-cc-dd-ee-01"));
        env.addDevice(QStringLiteral("Media Center"));
        window = std::make_unique<PanelWindow>(env);
        QPalette palette = window->window.palette();
        palette.setColor(QPalette::Window, backdrop);
        window->window.setPalette(palette);
        window->window.setAutoFillBackground(true);
    }

    // Lets queued layout work (scroll bars shown or hidden) happen, then grabs.
    QImage shot(const char *page)
    {
        env.settle();
        window->finish();
        return pagestest::shot(window->window, name(page));
    }

    QString name(const char *page) const
    {
        return QStringLiteral("panel-%1-%2")
            .arg(QString::fromLatin1(page),
                 GetParam() == Brightness::Dark ? QStringLiteral("dark") : QStringLiteral("light"));
    }
    const AppTheme &theme() const { return GetParam() == Brightness::Dark ? darkTheme() : lightTheme(); }

    // The sheet's colour, its rounded top corners and the divider under the header.
    void expectSheet(const QImage &image)
    {
        ASSERT_EQ(image.size(), window->window.size());
        EXPECT_TRUE(near(image.pixelColor(1, 1), backdrop))
            << "outside the radius-40 corner: " << image.pixelColor(1, 1).name(QColor::HexArgb).toStdString();
        EXPECT_TRUE(near(image.pixelColor(image.width() - 2, 1), backdrop));
        EXPECT_TRUE(near(image.pixelColor(8, 8), backdrop));
        EXPECT_TRUE(near(image.pixelColor(15, 15), theme().cardColor)) << "inside the curve";
        EXPECT_TRUE(near(image.pixelColor(image.width() / 2, 3), theme().cardColor));
        EXPECT_TRUE(near(image.pixelColor(image.width() - 5, image.height() - 5), theme().cardColor))
            << "square bottom corners";
    }

    PagesEnvironment env;
    std::unique_ptr<PanelWindow> window;
};

TEST_P(PanelLook, FolderList)
{
    auto *page = window->page<FolderList>();
    ASSERT_NE(page, nullptr);
    const QImage image = shot("folder-list");
    expectSheet(image);
    const QPoint divider = page->divider()->mapTo(&window->window, QPoint(page->divider()->width() / 2, 0));
    EXPECT_TRUE(near(image.pixelColor(divider), theme().dividerColor));
    // The entries are cards in the sheet's colour with the text colour on them.
    const QRect first =
        page->entryAt(0)->geometry().translated(page->list()->viewport()->mapTo(&window->window, QPoint()));
    bool text = false;
    for (int x = first.left() + 70; x < first.left() + 160; ++x)
        text = text || near(image.pixelColor(x, first.top() + 25), theme().textColor, 40);
    EXPECT_TRUE(text) << "the title";
}

TEST_P(PanelLook, FolderContentsWithAnOpenPane)
{
    env.pages().push(makeState<FolderContentsState>());
    window->finish();
    auto *page = window->page<FolderContents>();
    ASSERT_NE(page, nullptr);
    platform::ui::SwipeRow *row = page->list()->rowAt(1);
    row->open(platform::ui::SwipeSide::End, platform::ui::Motion::Jump);
    const QImage image = shot("folder-contents-open-pane");
    expectSheet(image);
    const QRect r = row->geometry().translated(page->list()->viewport()->mapTo(&window->window, QPoint()));
    // The pane covers the row's last 0.3: Edit (black) then Delete (red).
    const int pane = int(r.width() * 0.3);
    EXPECT_TRUE(near(image.pixelColor(r.right() - 3, r.top() + 3), QColor(0xFFF44336)));
    EXPECT_TRUE(near(image.pixelColor(r.right() - pane + 3, r.top() + 3), QColor(0xFF000000)));
    EXPECT_TRUE(near(image.pixelColor(r.right() - pane - 3, r.top() + 3), theme().cardColor))
        << "the row's card, moved aside";
}

TEST_P(PanelLook, AddDevicePage)
{
    env.pages().push(makeState<AddDeviceState>());
    window->finish();
    auto *page = window->page<AddDevice>();
    ASSERT_NE(page, nullptr);
    page->scrollArea()->ensureWidgetVisible(page->submitButton());
    window->finish();
    const QImage image = shot("add-device");

    expectSheet(image);
    const QRect box =
        page->fields().last()->box()->geometry().translated(page->fields().last()->mapTo(&window->window, QPoint()));
    EXPECT_TRUE(near(image.pixelColor(box.right() - 4, box.center().y()), theme().inputFillColor));
    // The button's gradient runs from brand blue to brand purple whatever the theme.
    const QRect button = QRect(page->submitButton()->mapTo(&window->window, QPoint()), page->submitButton()->size());
    const QColor left = image.pixelColor(button.left() + 12, button.top() + 10);
    const QColor right = image.pixelColor(button.right() - 12, button.top() + 36);
    EXPECT_GT(left.blue() - left.red(), right.blue() - right.red() - 200);
    EXPECT_GT(right.red(), left.red()) << "purple towards the bottom-right";
}

// Halfway through the cross-fade from the folder list to a folder's devices,
// every row is a blend of two sheet-coloured pages: the offscreen pass of the
// fade must not leave rows unpainted (black bands).
TEST_P(PanelLook, RowsKeepTheSheetColourHalfwayThroughTheCrossFade)
{
    env.pages().push(makeState<FolderContentsState>());
    env.animations.advanceBy(std::chrono::milliseconds(150));
    testsupport::drainPostedEvents();
    auto *switcher = window->panel->switcher();
    ASSERT_EQ(switcher->pages().size(), 2u) << "both pages show while they fade";
    const QImage image = pagestest::shot(window->window, name("cross-fade"));

    // Sample a column right of the row texts, from the first row of either page
    // down to the bottom, where both pages show only their sheet colour or rows.
    auto *contents = window->page<FolderContents>();
    ASSERT_NE(contents, nullptr);
    const QRect rows =
        contents->list()->viewport()->geometry().translated(contents->list()->mapTo(&window->window, QPoint()));
    const int x = rows.right() - 12;
    int off = 0;
    for (int y = rows.top() + 2; y < std::min(rows.bottom(), image.height() - 2); y += 2)
        off += near(image.pixelColor(x, y), theme().cardColor, 60) ? 0 : 1;
    EXPECT_EQ(off, 0) << "pixels far from the sheet colour in the rows' right margin";
}

INSTANTIATE_TEST_SUITE_P(Themes, PanelLook, ::testing::Values(Brightness::Light, Brightness::Dark),
                         [](const ::testing::TestParamInfo<Brightness> &param) {
                             return param.param == Brightness::Dark ? "Dark" : "Light";
                         });

} // namespace
