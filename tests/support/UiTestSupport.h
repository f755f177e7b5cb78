#pragma once

#include <QAbstractScrollArea>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPointingDevice>
#include <QTest>
#include <QWidget>

#include "support/LookTest.h"

#include <cstdlib>
#include <utility>

namespace uitest {

// Grabs `widget` and keeps the picture under the build folder for a look.
inline QImage shot(QWidget &widget, const QString &name)
{
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    testsupport::saveScreenshot(image, QStringLiteral("platform/ui"), name);
    return image;
}

inline bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// Where something is drawn on row `y` of `image`: the first and the last
// column whose colour is more than `tolerance` (summed over the channels) away
// from `background`, or (-1, -1) when the row shows only the background.
inline std::pair<int, int> drawnSpan(const QImage &image, int y, const QColor &background, int tolerance = 30)
{
    const auto differs = [&](int x) {
        const QColor seen = image.pixelColor(x, y);
        return std::abs(seen.red() - background.red()) + std::abs(seen.green() - background.green()) +
                   std::abs(seen.blue() - background.blue()) >
               tolerance;
    };
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (differs(x)) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

// Checks a picture drawn at `picture` (in `window`'s coordinates): `width`
// wide with the drawing's proportions (`aspect`, its height over its width),
// centred in the scroll view that holds `inside` (beside its scroll bar, if
// one shows), and wholly above `below`.
inline void expectPicture(const QRectF &picture, qreal width, qreal aspect, const QWidget &inside, const QWidget &below,
                          const QWidget &window)
{
    EXPECT_NEAR(picture.width(), width, 0.5);
    EXPECT_NEAR(picture.height(), width * aspect, 0.5);
    const QWidget *view = &inside;
    while (view && !qobject_cast<const QAbstractScrollArea *>(view->parentWidget()))
        view = view->parentWidget();
    ASSERT_NE(view, nullptr) << "not in a scroll view";
    EXPECT_NEAR(picture.center().x(), view->mapTo(&window, QPointF(view->rect().center())).x(), 1);
    EXPECT_LE(picture.bottom(), below.mapTo(&window, QPointF(0, 0)).y());
}

// A press, moves in `steps` equal parts `stepMs` apart, and a release. Points
// are in `frame`'s coordinates and delivered to `target` (which may move under
// the pointer, as a dragged sheet does), with the event times QTest keeps.
inline void drag(QWidget *target, QWidget *frame, QPoint from, QPoint to, int steps, int stepMs, bool release = true)
{
    auto local = [&](QPoint p) { return target->mapFromGlobal(frame->mapToGlobal(p)); };
    QTest::mousePress(target, Qt::LeftButton, {}, local(from));
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(target, local(from + (to - from) * i / steps), stepMs);
    if (release)
        QTest::mouseRelease(target, Qt::LeftButton, {}, local(to), stepMs);
}

inline void drag(QWidget *widget, QPoint from, QPoint to, int steps, int stepMs, bool release = true)
{
    drag(widget, widget, from, to, steps, stepMs, release);
}

// One touchscreen for the whole run (QTest registers it with the platform).
inline QPointingDevice *touchscreen()
{
    static QPointingDevice *const device = [] {
        QPointingDevice *made = QTest::createTouchDevice();
        made->setParent(qApp);
        return made;
    }();
    return device;
}

// A finger put down at `from` on `window`, moved in `steps` equal steps and lifted at `to`.
inline void touchDrag(QWidget *window, QPoint from, QPoint to, int steps)
{
    QTest::touchEvent(window, touchscreen()).press(0, from, window);
    for (int i = 1; i <= steps; ++i)
        QTest::touchEvent(window, touchscreen()).move(0, from + (to - from) * i / steps, window);
    QTest::touchEvent(window, touchscreen()).release(0, to, window);
}

} // namespace uitest
