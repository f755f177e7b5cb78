#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace platform::ui {

class HorizontalDragRecognizer;
class PageController;

// Horizontal pages that the user swipes through (mouse, touch, touchpad),
// snapping to whole pages and stopping hard at the first and last. The
// position lives in the PageController, which also turns pages by code.
// A press on a page's button that becomes a horizontal drag is taken back
// from the button, so it does not click.
class PageView final : public QWidget
{
    Q_OBJECT

public:
    explicit PageView(QWidget *parent = nullptr);
    ~PageView() override;

    PageController *controller() const { return _controller; }

    // The view takes ownership of the pages.
    void setPages(std::vector<QWidget *> pages);
    const std::vector<QPointer<QWidget>> &pages() const { return _pages; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void relayout();
    // Pages run rightwards, or leftwards in right-to-left text.
    qreal forwards(qreal dx) const { return layoutDirection() == Qt::RightToLeft ? dx : -dx; }

    PageController *_controller;
    std::vector<QPointer<QWidget>> _pages;
    HorizontalDragRecognizer *_drag;
};

} // namespace platform::ui
