#include "platform/ui/SlidingPanel.h"
#include "platform/ui/SlidingPanelController.h"
#include "support/AnimationDriver.h"
#include "support/UiTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using platform::ui::Motion;
using platform::ui::SlidingPanel;
using platform::ui::SlidingPanelController;

namespace {

// Stands in for a state holder's controller that only asks.
class PanelRequests final : public QObject
{
    Q_OBJECT
public:
    void open() { Q_EMIT openRequested(); }
    void close() { Q_EMIT closeRequested(); }
Q_SIGNALS:
    void openRequested();
    void closeRequested();
};

const QColor bodyColor(Qt::white);
const QColor sheetColor(0x30, 0x60, 0x90);
const QColor contentColor(0xFF, 0x00, 0x00);

class SlidingPanelTest : public ::testing::Test
{
protected:
    // First, so every animation the fixture starts runs on test time.
    testsupport::AnimationDriver animations;

    SlidingPanelTest()
    {
        window.resize(400, 800);
        panel = new SlidingPanel(&window);
        panel->resize(window.size());

        auto *body = new QWidget;
        body->setAutoFillBackground(true);
        QPalette bodyPalette = body->palette();
        bodyPalette.setColor(QPalette::Window, bodyColor);
        body->setPalette(bodyPalette);
        bodyButton = new QPushButton(QStringLiteral("body"), body);
        bodyButton->setGeometry(10, 300, 100, 40);
        panel->setBody(body);

        // Content: a header that leaves presses to the sheet, then a button.
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        header = new QLabel(QStringLiteral("Header"));
        header->setFixedHeight(80);
        layout->addWidget(header);
        contentButton = new QPushButton(QStringLiteral("content"));
        layout->addWidget(contentButton);
        layout->addStretch();
        panel->setContent(content);

        panel->setOpenHeight(700);
        panel->setSheetColor(sheetColor, Motion::Jump);
        controller = panel->controller();
        window.show();
    }

    void openNow()
    {
        controller->open(Motion::Jump);
        ASSERT_EQ(controller->position(), 1.0);
    }

    // Points on the sheet's header, in window coordinates, for the current position.
    QPoint headerPoint() const { return header->mapTo(&window, QPoint(200, 40)); }

    QWidget window;
    SlidingPanel *panel;
    SlidingPanelController *controller;
    QPushButton *bodyButton;
    QLabel *header;
    QPushButton *contentButton;
};

TEST_F(SlidingPanelTest, StartsClosedAndLeavesTheBodyItsInput)
{
    EXPECT_EQ(controller->position(), 0.0);
    EXPECT_TRUE(controller->isClosed());
    EXPECT_EQ(panel->sheetRect().top(), 800);
    EXPECT_EQ(panel->backdropOpacity(), 0.0);
    EXPECT_EQ(window.childAt(bodyButton->mapTo(&window, QPoint(5, 5))), bodyButton);
}

TEST_F(SlidingPanelTest, ControllerOpensAndClosesWithOneCallbackEach)
{
    QSignalSpy opened(controller, &SlidingPanelController::opened);
    QSignalSpy closed(controller, &SlidingPanelController::closed);

    controller->open();
    EXPECT_TRUE(controller->isAnimating());
    EXPECT_EQ(opened.count(), 0);
    animations.finishAll();
    EXPECT_EQ(controller->position(), 1.0);
    EXPECT_EQ(opened.count(), 1);
    controller->open(); // already there: no second arrival
    animations.finishAll();
    EXPECT_EQ(opened.count(), 1);

    // Fully open: the sheet at its open height, the body moved up by a tenth
    // of the travel, the backdrop at half.
    EXPECT_EQ(panel->sheetRect(), QRectF(0, 100, 400, 700));
    EXPECT_DOUBLE_EQ(panel->bodyOffset(), 70);
    EXPECT_EQ(panel->body()->y(), -70);
    EXPECT_DOUBLE_EQ(panel->backdropOpacity(), 0.5);

    controller->close();
    animations.finishAll();
    EXPECT_EQ(controller->position(), 0.0);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_FALSE(panel->findChild<QLabel *>()->isVisible());
}

TEST_F(SlidingPanelTest, HalfwayValuesFollowThePosition)
{
    openNow();
    uitest::drag(header, &window, headerPoint(), headerPoint() + QPoint(0, 350), 10, 100, false);
    EXPECT_TRUE(controller->isDragging());
    EXPECT_NEAR(controller->position(), 0.5, 1e-9);
    EXPECT_NEAR(panel->backdropOpacity(), 0.25, 1e-9);
    EXPECT_NEAR(panel->bodyOffset(), 35, 1e-6);
    EXPECT_NEAR(panel->sheetRect().top(), 450, 1e-6);
}

TEST_F(SlidingPanelTest, OpenAndCloseRequestsOfAnotherControllerDriveThePanel)
{
    PanelRequests requests;
    controller->takeRequestsFrom(&requests);
    requests.open();
    animations.finishAll();
    EXPECT_TRUE(controller->isOpen());
    requests.close();
    animations.finishAll();
    EXPECT_TRUE(controller->isClosed());
}

struct DragCase
{
    const char *name;
    int distanceDown; // pixels, from the open sheet's header
    int steps;
    int stepMs;
    bool endsOpen;
};

class SlidingPanelDragTest : public SlidingPanelTest, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P(SlidingPanelDragTest, SettlesFullyOpenOrClosed)
{
    const DragCase &c = GetParam();
    openNow();
    QSignalSpy closed(controller, &SlidingPanelController::closed);
    uitest::drag(header, &window, headerPoint(), headerPoint() + QPoint(0, c.distanceDown), c.steps, c.stepMs);
    EXPECT_FALSE(controller->isDragging());
    animations.finishAll();
    EXPECT_EQ(controller->position(), c.endsOpen ? 1.0 : 0.0) << c.name;
    EXPECT_EQ(closed.count(), c.endsOpen ? 0 : 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Gestures, SlidingPanelDragTest,
                         ::testing::Values(
                             // Slow drags (200 px/s) settle at the nearer end.
                             DragCase{"slow drag a third of the way", 240, 12, 100, true},
                             DragCase{"slow drag past half way", 400, 20, 100, false},
                             // A flick of 60 px at 2000 px/s closes however short it is.
                             DragCase{"quick flick down", 60, 3, 10, false},
                             // A wobble within the drag slop is no drag at all.
                             DragCase{"wobble under the slop", 5, 1, 10, true}),
                         [](const ::testing::TestParamInfo<DragCase> &param) {
                             std::string name = param.param.name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST_F(SlidingPanelTest, QuickFlickUpOpensAPanelDraggedNearlyShut)
{
    openNow();
    // Down most of the way slowly, then a quick flick back up.
    uitest::drag(header, &window, headerPoint(), headerPoint() + QPoint(0, 600), 30, 100, false);
    EXPECT_LT(controller->position(), 0.2);
    const QPoint at = headerPoint();
    for (int i = 1; i <= 3; ++i)
        QTest::mouseMove(header, header->mapFromGlobal(window.mapToGlobal(at - QPoint(0, 20 * i))), 10);
    QTest::mouseRelease(header, Qt::LeftButton, {}, header->mapFromGlobal(window.mapToGlobal(at - QPoint(0, 60))), 10);
    animations.finishAll();
    EXPECT_EQ(controller->position(), 1.0);
}

TEST_F(SlidingPanelTest, ATouchDragClosesIt)
{
    openNow();
    uitest::touchDrag(&window, headerPoint(), headerPoint() + QPoint(0, 400), 8);
    animations.finishAll();
    EXPECT_EQ(controller->position(), 0.0);
}

TEST_F(SlidingPanelTest, HorizontalMovesAndPressesOnContentDoNotDrag)
{
    openNow();
    uitest::drag(header, &window, headerPoint(), headerPoint() + QPoint(150, 30), 10, 100, false);
    EXPECT_FALSE(controller->isDragging());
    QTest::mouseRelease(header, Qt::LeftButton, {}, {}, 10);

    // The button takes its own presses: clicking it neither drags nor closes.
    QSignalSpy clicked(contentButton, &QPushButton::clicked);
    QTest::mouseClick(contentButton, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(controller->position(), 1.0);
    EXPECT_FALSE(animations.anyRunning());
}

TEST_F(SlidingPanelTest, TapOnTheBackdropClosesAndADragOnItDoesNot)
{
    openNow();
    QWidget *backdrop = window.childAt(QPoint(200, 50));
    ASSERT_NE(backdrop, nullptr);
    EXPECT_NE(backdrop, bodyButton);
    EXPECT_FALSE(backdrop->isAncestorOf(header));

    uitest::drag(backdrop, QPoint(200, 50), QPoint(200, 90), 4, 30);
    animations.finishAll();
    EXPECT_EQ(controller->position(), 1.0);

    QSignalSpy closed(controller, &SlidingPanelController::closed);
    QTest::mouseClick(backdrop, Qt::LeftButton, {}, QPoint(200, 50));
    animations.finishAll();
    EXPECT_EQ(controller->position(), 0.0);
    EXPECT_EQ(closed.count(), 1);
    // Closed again, the body takes its input back.
    EXPECT_EQ(window.childAt(bodyButton->mapTo(&window, QPoint(5, 5))), bodyButton);
}

TEST_F(SlidingPanelTest, WideWindowsCentreTheSheetAtItsMaximumWidth)
{
    openNow();
    for (const auto &[width, left, sheetWidth] :
         {std::tuple{1024, 212, 600}, std::tuple{600, 0, 600}, std::tuple{601, 0, 600}, std::tuple{390, 0, 390}}) {
        window.resize(width, 800);
        panel->resize(window.size());
        const QRectF sheet = panel->sheetRect();
        EXPECT_NEAR(sheet.left(), left, 0.5) << width;
        EXPECT_NEAR(sheet.width(), sheetWidth, 0.5) << width;
        EXPECT_NEAR(width - sheet.right(), sheet.left(), 0.01) << width;
    }
}

TEST_F(SlidingPanelTest, OpenLook)
{
    // A content filled with its own colour: the rounded corners cut it too.
    panel->content()->setAutoFillBackground(true);
    QPalette palette = panel->content()->palette();
    palette.setColor(QPalette::Window, contentColor);
    panel->content()->setPalette(palette);
    window.resize(1024, 800);
    panel->resize(window.size());
    openNow();

    const QImage image = uitest::shot(window, QStringLiteral("sliding-panel-open"));
    EXPECT_TRUE(
        testsupport::matchesReference(image, QStringLiteral("platform/ui"), QStringLiteral("sliding-panel-open")));
    const int left = 212, top = 100;
    // Backdrop: black at half over the white body.
    EXPECT_TRUE(uitest::near(image.pixelColor(100, 400), QColor(128, 128, 128), 2))
        << image.pixelColor(100, 400).name().toStdString();
    // Content inside the sheet; the sheet's own colour shows at the very edge of a corner curve.
    EXPECT_EQ(image.pixelColor(512, 400), contentColor);
    // The corners are cut: outside the radius-40 curve lies the backdrop (with shadow), not the sheet.
    for (const QPoint corner :
         {QPoint(left + 2, top + 2), QPoint(left + 599 - 2, top + 2), QPoint(left + 8, top + 5)}) {
        const QColor c = image.pixelColor(corner);
        EXPECT_LT(c.red(), 128) << corner.x() << "," << corner.y();
        EXPECT_EQ(c.red(), c.blue()) << "grey, not sheet or content, at " << corner.x() << "," << corner.y();
    }
    // Just inside the curve at the top edge: content; at the curve's border pixels: the sheet's colour.
    EXPECT_EQ(image.pixelColor(left + 40, top + 1), contentColor);
    // Shadow: darker than the plain backdrop just above the sheet, fading out within the blur.
    const int above = image.pixelColor(512, top - 2).red();
    EXPECT_LT(above, 122);
    EXPECT_TRUE(uitest::near(image.pixelColor(512, top - 30), QColor(128, 128, 128), 2));
    // The side margins show the backdrop, a shadow hugging the sheet's sides.
    EXPECT_LT(image.pixelColor(left - 2, 500).red(), 122);
    EXPECT_TRUE(uitest::near(image.pixelColor(left - 40, 500), QColor(128, 128, 128), 2));
}

TEST_F(SlidingPanelTest, SheetColourAnimatesOrJumps)
{
    openNow();
    panel->content()->hide();
    panel->setSheetColor(QColor(Qt::black), Motion::Animate);
    EXPECT_EQ(panel->sheetColor(), sheetColor);
    animations.finishAll();
    EXPECT_EQ(panel->sheetColor(), QColor(Qt::black));
    const QImage image = uitest::shot(window, QStringLiteral("sliding-panel-sheet-colour"));
    EXPECT_EQ(image.pixelColor(200, 400), QColor(Qt::black));
    panel->setSheetColor(sheetColor, Motion::Jump);
    EXPECT_EQ(panel->sheetColor(), sheetColor);
    EXPECT_FALSE(animations.anyRunning());
}

} // namespace

#include "SlidingPanelTest.moc"
