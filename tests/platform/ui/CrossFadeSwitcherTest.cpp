/*
 * Checks CrossFadeSwitcher, which shows one page at a time and fades between pages of different
 * kinds. The fixture's AnimationDriver runs all animations on test time, and at() moves that time
 * forward. Pages given with Motion::Jump appear at once at full opacity. A page of a new kind
 * cross-fades linearly over 300 ms, and the old page is deleted after the fade. A page of the same
 * kind replaces the current one and keeps any fade in progress. Screenshots and geometry checks
 * confirm the blend, the shared placement and the alignment of pages with a fixed size.
 */
#include "platform/ui/CrossFadeSwitcher.h"
#include "support/AnimationDriver.h"
#include "support/UiTestSupport.h"

#include <QCoreApplication>
#include <QGraphicsEffect>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Builds a page filled with a solid colour so screenshots can tell pages apart. A valid fixed size
// keeps the page from growing to fill the switcher.
QWidget *page(const QColor &color, QSize fixed = {})
{
    auto *widget = new QWidget;
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    if (fixed.isValid())
        widget->setFixedSize(fixed);
    return widget;
}

// The old page is freed through deferred deletion, so posted DeferredDelete events must be handled
// before a QPointer to it can become null.
void dropDeleted()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class CrossFadeSwitcherTest : public ::testing::Test
{
protected:
    // First, so every animation the fixture starts runs on test time.
    testsupport::AnimationDriver animations;

    // A 300×400 black window that the switcher fills completely, so a page with a fixed size has
    // known margins on each side.
    CrossFadeSwitcherTest()
    {
        window.resize(300, 400);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::black);
        window.setPalette(palette);
        switcher = new CrossFadeSwitcher(&window);
        switcher->setGeometry(window.rect());
        window.show();
    }

    // Moves the test clock by `ms` milliseconds, counted from the last advance.
    void at(int ms) { animations.advanceBy(std::chrono::milliseconds(ms)); }

    QWidget window;
    CrossFadeSwitcher *switcher;
};

// At 75 ms of 300 the fade is a quarter done, which gives opacities of 0.75 and 0.25. At 150 ms
// both are 0.5.
TEST_F(CrossFadeSwitcherTest, ANewKindFadesLinearlyOverThreeHundredMilliseconds)
{
    QPointer<QWidget> list = page(Qt::red);
    switcher->setPage(list, QStringLiteral("list"), Motion::Jump);
    EXPECT_EQ(switcher->opacityOf(list), 1.0);
    // A page that jumped in has no opacity effect, so it paints normally.
    EXPECT_EQ(list->graphicsEffect(), nullptr);

    QPointer<QWidget> form = page(Qt::blue);
    switcher->setPage(form, QStringLiteral("form"));
    EXPECT_EQ(switcher->page(), form);
    EXPECT_EQ(switcher->pages().size(), 2u);

    at(75);
    EXPECT_NEAR(switcher->opacityOf(list), 0.75, 1e-6);
    EXPECT_NEAR(switcher->opacityOf(form), 0.25, 1e-6);
    at(75);
    EXPECT_NEAR(switcher->opacityOf(list), 0.5, 1e-6);
    EXPECT_NEAR(switcher->opacityOf(form), 0.5, 1e-6);
    EXPECT_EQ(list->geometry(), form->geometry()) << "both in the same place";
    // Both half visible over the black background: the new one on top.
    const QImage image = uitest::shot(window, QStringLiteral("cross-fade-half"));
    // Red at 0.5 over black gives (128,0,0). Blue at 0.5 on top gives (64,0,128), within a
    // tolerance of 3.
    EXPECT_TRUE(uitest::near(image.pixelColor(150, 200), QColor(64, 0, 128), 3))
        << image.pixelColor(150, 200).name().toStdString();

    // 75 + 75 + 149 = 299 ms, one millisecond before the end, so the old page must still exist.
    at(149);
    dropDeleted();
    EXPECT_FALSE(list.isNull()) << "still fading at 299 ms";
    EXPECT_GT(switcher->opacityOf(list), 0.0);
    at(1);
    EXPECT_FALSE(animations.anyRunning()) << "300 ms in all";
    dropDeleted();
    EXPECT_TRUE(list.isNull()) << "the old page is deleted once faded";
    EXPECT_EQ(switcher->pages(), std::vector<QWidget *>{form});
    // The opacity effect is removed from the new page once the fade is over.
    EXPECT_EQ(form->graphicsEffect(), nullptr);
    EXPECT_EQ(uitest::shot(window, QStringLiteral("cross-fade-end")).pixelColor(150, 200), QColor(Qt::blue));
}

TEST_F(CrossFadeSwitcherTest, TheSameKindSwitchesAtOnceAndMidFadeCarriesOn)
{
    switcher->setPage(page(Qt::red), QStringLiteral("list"), Motion::Jump);
    QPointer<QWidget> first = page(Qt::blue);
    switcher->setPage(first, QStringLiteral("contents"));
    at(100);
    const qreal opacity = switcher->opacityOf(first);

    // The same kind with other arguments: the page is replaced, the fade goes on.
    QPointer<QWidget> second = page(Qt::green);
    // The same kind "contents" means the page is swapped at once, without a new fade.
    switcher->setPage(second, QStringLiteral("contents"));
    // The replaced page is already gone without dropDeleted, so it is not left to deferred
    // deletion.
    EXPECT_TRUE(first.isNull());
    // The second page takes over the opacity reached after 100 ms, so the fade does not restart.
    EXPECT_DOUBLE_EQ(switcher->opacityOf(second), opacity);
    EXPECT_EQ(switcher->pages().size(), 2u);
    animations.finishAll();
    dropDeleted();
    EXPECT_EQ(switcher->pages(), std::vector<QWidget *>{second});

    QPointer<QWidget> third = page(Qt::yellow);
    switcher->setPage(third, QStringLiteral("contents"));
    EXPECT_TRUE(second.isNull());
    // Without a fade in progress, a same-kind switch shows the new page at full opacity and starts
    // no animation.
    EXPECT_EQ(switcher->opacityOf(third), 1.0);
    EXPECT_FALSE(animations.anyRunning());
}

TEST_F(CrossFadeSwitcherTest, PagesThatCannotGrowAreCentredOrAligned)
{
    QWidget *small = page(Qt::red, QSize(100, 50));
    switcher->setPage(small, QStringLiteral("a"), Motion::Jump);
    // Centred in the 300×400 switcher: x = (300−100)/2 = 100 and y = (400−50)/2 = 175.
    EXPECT_EQ(small->geometry(), QRect(100, 175, 100, 50));
    switcher->setStyle(CrossFadeStyle{.duration = std::chrono::milliseconds(300),
                                      .curve = QEasingCurve(QEasingCurve::Linear),
                                      .alignment = Qt::AlignTop | Qt::AlignHCenter});
    // Changing the style places the current page again at once. Top alignment moves y to 0 and
    // keeps x at 100.
    EXPECT_EQ(small->geometry(), QRect(100, 0, 100, 50));
    QWidget *grows = page(Qt::blue);
    switcher->setPage(grows, QStringLiteral("b"));
    // A page without a fixed size fills the whole switcher, whatever the alignment.
    EXPECT_EQ(grows->geometry(), switcher->rect());
}

} // namespace
