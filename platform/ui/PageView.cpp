/*
 * Lays page widgets out side by side and slides them under a PageController, which a
 * HorizontalDragRecognizer drives. The recognizer's callbacks begin, move and end the controller's
 * drag, with distances and speeds passed through forwards(). Every position change and every
 * resize lays the pages out again. Each page is offset by its distance from the position times the
 * view width, and the offset is mirrored for right-to-left.
 */
#include "platform/ui/PageView.h"

#include "platform/ui/HorizontalDragRecognizer.h"
#include "platform/ui/PageController.h"

#include <QMouseEvent>

#include <cmath>

namespace platform::ui {

PageView::PageView(QWidget *parent)
    : QWidget(parent)
    , _controller(new PageController(this))
{
    HorizontalDragRecognizer::Callbacks callbacks;
    callbacks.began = [this] {
        _controller->beginDrag();
        return true;
    };
    callbacks.moved = [this](qreal dx) { _controller->dragBy(forwards(dx)); };
    callbacks.ended = [this](qreal velocity) { _controller->endDrag(forwards(velocity)); };
    _drag = new HorizontalDragRecognizer(this, std::move(callbacks));
    connect(_controller, &PageController::positionChanged, this, [this] { relayout(); });
}

PageView::~PageView() = default;

void PageView::setPages(std::vector<QWidget *> pages)
{
    // The guarded pointers are null for pages already deleted elsewhere, and deleting null does
    // nothing.
    for (const QPointer<QWidget> &page : _pages)
        delete page;
    _pages.clear();
    for (QWidget *page : pages) {
        page->setParent(this);
        // Each page's tree is watched so drags that start over its content are recognised.
        _drag->watch(page);
        _pages.emplace_back(page);
    }
    _controller->setPageCount(int(_pages.size()));
    relayout();
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void PageView::relayout()
{
    const int w = width();
    // Kept current here so the controller's next drag step divides by the width on screen.
    _controller->setPageWidth(w);
    const qreal position = _controller->position();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < int(_pages.size()); ++i) {
        QWidget *page = _pages[size_t(i)];
        if (!page)
            continue;
        const qreal along = (i - position) * w;
        // With a width of 400 at position 1.25, page 1 sits at x = -100 and page 2 at x = 300.
        const int x = int(std::round(rtl ? -along : along));
        page->setGeometry(x, 0, w, height());
        // Only the pages in view are shown (and painted).
        page->setVisible(std::abs(i - position) < 1);
    }
}

void PageView::mousePressEvent(QMouseEvent *event)
{
    // Taken, so the moves of a drag on the pages' empty parts arrive.
    event->setAccepted(event->button() == Qt::LeftButton);
}

} // namespace platform::ui
