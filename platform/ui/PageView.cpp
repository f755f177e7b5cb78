#include "platform/ui/PageView.h"

#include "platform/ui/PageController.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace platform::ui {

namespace {
constexpr std::chrono::milliseconds wheelPause{150};
constexpr qreal pixelsPerAngle = 1.0 / 3;
} // namespace

PageView::PageView(QWidget *parent)
    : QWidget(parent)
    , _controller(new PageController(this))
{
    _wheelPause.setSingleShot(true);
    _wheelPause.setInterval(wheelPause);
    connect(&_wheelPause, &QTimer::timeout, this, [this] {
        if (std::exchange(_wheelDragging, false))
            _controller->endDrag(0);
    });
    connect(_controller, &PageController::positionChanged, this, [this] { relayout(); });
}

PageView::~PageView() = default;

void PageView::setPages(std::vector<QWidget *> pages)
{
    for (const QPointer<QWidget> &page : _pages)
        delete page;
    _pages.clear();
    for (QWidget *page : pages) {
        page->setParent(this);
        watch(page);
        _pages.emplace_back(page);
    }
    _controller->setPageCount(int(_pages.size()));
    relayout();
}

void PageView::watch(QObject *object)
{
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this);
    for (QObject *child : object->children())
        watch(child);
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void PageView::relayout()
{
    const int w = width();
    _controller->setPageWidth(w);
    const qreal position = _controller->position();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < int(_pages.size()); ++i) {
        QWidget *page = _pages[size_t(i)];
        if (!page)
            continue;
        const qreal along = (i - position) * w;
        const int x = int(std::round(rtl ? -along : along));
        page->setGeometry(x, 0, w, height());
        // Only the pages in view are shown (and painted).
        page->setVisible(std::abs(i - position) < 1);
    }
}

bool PageView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        watch(static_cast<QChildEvent *>(event)->child());
        return false;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (_sendingCancel || mouse->button() != Qt::LeftButton)
            return false;
        return pressed(mouse->globalPosition(), mouse->timestamp());
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (_sendingCancel || !(mouse->buttons() & Qt::LeftButton))
            return false;
        return moved(watched, mouse->globalPosition(), mouse->timestamp());
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (_sendingCancel || mouse->button() != Qt::LeftButton)
            return false;
        return released(mouse->globalPosition(), mouse->timestamp());
    }
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent *>(event));
    default:
        break;
    }
    return false;
}

bool PageView::pressed(const QPointF &global, quint64 time)
{
    if (_pointer == Pointer::Pressed && global == _pressGlobal)
        return false;
    _pointer = Pointer::Pressed;
    _pressGlobal = global;
    _velocity.reset();
    _velocity.add(global, time);
    return false;
}

bool PageView::moved(QObject *target, const QPointF &global, quint64 time)
{
    switch (_pointer) {
    case Pointer::Idle:
    case Pointer::Ignoring:
        return false;
    case Pointer::Pressed: {
        _velocity.add(global, time);
        const QPointF delta = global - _pressGlobal;
        const qreal slop = QApplication::startDragDistance();
        if (std::abs(delta.y()) >= slop && std::abs(delta.y()) > std::abs(delta.x())) {
            _pointer = Pointer::Ignoring;
            return false;
        }
        if (std::abs(delta.x()) < slop)
            return false;
        _pointer = Pointer::Dragging;
        _controller->beginDrag();
        _lastX = _pressGlobal.x();
        if (target != this) {
            const QPointF away(-1e6, -1e6);
            QMouseEvent cancel(QEvent::MouseButtonRelease, away, away, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            _sendingCancel = true;
            QCoreApplication::sendEvent(target, &cancel);
            _sendingCancel = false;
        }
        break;
    }
    case Pointer::Dragging:
        _velocity.add(global, time);
        break;
    }
    _controller->dragBy(forwards(global.x() - _lastX));
    _lastX = global.x();
    return true;
}

bool PageView::released(const QPointF &global, quint64 time)
{
    const Pointer pointer = std::exchange(_pointer, Pointer::Idle);
    if (pointer != Pointer::Dragging)
        return false;
    _velocity.add(global, time);
    _controller->dragBy(forwards(global.x() - _lastX));
    _controller->endDrag(forwards(_velocity.velocity().x()));
    return true;
}

void PageView::mousePressEvent(QMouseEvent *event)
{
    if (_sendingCancel || event->button() != Qt::LeftButton)
        return event->ignore();
    pressed(event->globalPosition(), event->timestamp());
}

void PageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!_sendingCancel)
        moved(this, event->globalPosition(), event->timestamp());
}

void PageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_sendingCancel && event->button() == Qt::LeftButton)
        released(event->globalPosition(), event->timestamp());
}

bool PageView::wheel(QWheelEvent *event)
{
    const QPointF delta =
        event->pixelDelta().isNull() ? QPointF(event->angleDelta()) * pixelsPerAngle : QPointF(event->pixelDelta());
    if (!_wheelDragging && std::abs(delta.x()) <= std::abs(delta.y()))
        return false;
    switch (event->phase()) {
    case Qt::ScrollEnd:
        if (std::exchange(_wheelDragging, false)) {
            _velocity.add(QPointF(_wheelX, 0), event->timestamp());
            _controller->endDrag(forwards(_velocity.velocity().x()));
        }
        return true;
    case Qt::ScrollMomentum:
        return true;
    case Qt::ScrollBegin:
    case Qt::ScrollUpdate:
    case Qt::NoScrollPhase:
        break;
    }
    if (!_wheelDragging) {
        if (delta.x() == 0)
            return true;
        _wheelDragging = true;
        _wheelX = 0;
        _velocity.reset();
        _velocity.add(QPointF(_wheelX, 0), event->timestamp());
        _controller->beginDrag();
    }
    _wheelX += delta.x();
    _velocity.add(QPointF(_wheelX, 0), event->timestamp());
    _controller->dragBy(forwards(delta.x()));
    if (event->phase() == Qt::NoScrollPhase)
        _wheelPause.start();
    return true;
}

void PageView::wheelEvent(QWheelEvent *event)
{
    if (!wheel(event))
        event->ignore();
}

} // namespace platform::ui
