#pragma once

#include "platform/ui/VelocityTracker.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace platform::ui {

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
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void watch(QObject *object);
    void relayout();
    bool pressed(const QPointF &global, quint64 time);
    bool moved(QObject *target, const QPointF &global, quint64 time);
    bool released(const QPointF &global, quint64 time);
    bool wheel(QWheelEvent *event);
    qreal forwards(qreal dx) const { return layoutDirection() == Qt::RightToLeft ? dx : -dx; }

    PageController *_controller;
    std::vector<QPointer<QWidget>> _pages;

    enum class Pointer { Idle, Pressed, Dragging, Ignoring };
    Pointer _pointer = Pointer::Idle;
    QPointF _pressGlobal;
    qreal _lastX = 0;
    VelocityTracker _velocity;
    bool _sendingCancel = false;
    bool _wheelDragging = false;
    qreal _wheelX = 0;
    QTimer _wheelPause;
};

} // namespace platform::ui
