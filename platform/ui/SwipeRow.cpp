#include "platform/ui/SwipeRow.h"

#include "platform/ui/SwipeController.h"
#include "platform/ui/SwipeGroup.h"
#include "platform/ui/SwipePanePainter.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace platform::ui {

namespace {
// A tilt wheel gives no phases: the swipe ends after this pause.
constexpr std::chrono::milliseconds wheelPause{150};
// Pixels per 1/8 degree of a wheel without pixel deltas (40 px a notch).
constexpr qreal pixelsPerAngle = 1.0 / 3;
} // namespace

SwipeRow::SwipeRow(SwipeGroup *group, QWidget *parent)
    : QWidget(parent)
    , _group(group)
{
    _wheelIdle.setSingleShot(true);
    _wheelIdle.setInterval(wheelPause);
    connect(&_wheelIdle, &QTimer::timeout, this, [this] {
        if (_wheelDragging) {
            _wheelDragging = false;
            finishDrag(0);
        }
    });
    connect(_group, &SwipeGroup::rowChanged, this, [this](const QString &key) {
        if (key == _key)
            sync();
    });
}

SwipeRow::~SwipeRow() = default;

void SwipeRow::setKey(const QString &key)
{
    if (key == _key)
        return;
    // A pointer gesture belongs to the row it started on.
    if (_pointer == Pointer::Dragging || _wheelDragging)
        finishDrag(0);
    _pointer = Pointer::Idle;
    _key = key;
    sync();
}

void SwipeRow::setConfig(SwipeRowConfig config)
{
    _config = std::move(config);
    if (SwipeController *row = controller())
        row->setConfig(_config);
    update();
}

void SwipeRow::setContent(QWidget *content)
{
    if (_content == content)
        return;
    delete _content;
    _content = content;
    if (_content) {
        _content->setParent(this);
        watch(_content);
        _content->show();
    }
    updateGeometry();
    sync();
}

void SwipeRow::watch(QObject *object)
{
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this);
    for (QObject *child : object->children())
        watch(child);
}

void SwipeRow::open(SwipeSide side, Motion motion)
{
    _group->open(_key, _config, side, motion);
}

void SwipeRow::close(Motion motion)
{
    _group->close(_key, motion);
}

void SwipeRow::dismiss(SwipeSide side, std::chrono::milliseconds collapse, std::function<void()> onDismissed)
{
    _group->dismiss(_key, _config, side, collapse, std::move(onDismissed));
}

SwipeController *SwipeRow::controller() const
{
    return _group->find(_key);
}

qreal SwipeRow::offset() const
{
    const SwipeController *row = controller();
    return row ? row->offset() : 0;
}

qreal SwipeRow::heightFactor() const
{
    const SwipeController *row = controller();
    return row ? row->heightFactor() : 1;
}

qreal SwipeRow::naturalHeight() const
{
    if (!_content)
        return 0;
    if (_content->hasHeightForWidth() && width() > 0)
        return _content->heightForWidth(width());
    const int hint = std::max(_content->sizeHint().height(), _content->minimumSizeHint().height());
    return std::clamp(hint, _content->minimumHeight(), _content->maximumHeight());
}

QSize SwipeRow::sizeHint() const
{
    const int width = _content ? _content->sizeHint().width() : 0;
    return QSize(width, int(std::round(naturalHeight() * heightFactor())));
}

QSize SwipeRow::minimumSizeHint() const
{
    const qreal factor = heightFactor();
    if (factor < 1)
        return QSize(0, int(std::round(naturalHeight() * factor)));
    return QSize(0, int(naturalHeight()));
}

void SwipeRow::sync()
{
    const qreal factor = heightFactor();
    const qreal natural = naturalHeight();
    if (factor < 1) {
        setFixedHeight(int(std::round(natural * factor)));
    } else if (minimumHeight() == maximumHeight()) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    if (_content) {
        const int contentHeight = factor < 1 ? int(std::round(natural)) : height();
        const int x = int(std::round(alongAxis(offset() * width())));
        _content->setGeometry(x, 0, width(), contentHeight);
    }
    updateGeometry();
    update();
}

void SwipeRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sync();
}

void SwipeRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        sync();
}

void SwipeRow::paintEvent(QPaintEvent *)
{
    const SwipeController *row = controller();
    if (!row)
        return;
    const std::optional<SwipeSide> side = row->revealedSide();
    if (!side || !row->config().pane(*side))
        return;
    QPainter painter(this);
    const QRectF rect(0, 0, width(), row->heightFactor() < 1 ? naturalHeight() : height());
    const SwipeActionPane &pane = *row->config().pane(*side);
    const auto placed =
        SwipePanePainter::layout(rect, pane, *side, row->offset(), layoutDirection() == Qt::RightToLeft);
    SwipePanePainter::paint(painter, pane, placed, _group->style());
}

// Pointer input -------------------------------------------------------------

bool SwipeRow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        watch(static_cast<QChildEvent *>(event)->child());
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (_sendingCancel || mouse->button() != Qt::LeftButton)
            return false;
        return pointerPressed(watched, mouse->globalPosition(), mouse->timestamp(), true);
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (_sendingCancel || !(mouse->buttons() & Qt::LeftButton))
            return false;
        return pointerMoved(watched, mouse->globalPosition(), mouse->timestamp());
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (_sendingCancel || mouse->button() != Qt::LeftButton)
            return false;
        return pointerReleased(mouse->globalPosition(), mouse->timestamp());
    }
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent *>(event));
    default:
        return false;
    }
}

void SwipeRow::mousePressEvent(QMouseEvent *event)
{
    if (_sendingCancel || event->button() != Qt::LeftButton)
        return event->ignore();
    _pressedAction = -1;
    if (const SwipeController *row = controller(); row && row->revealedSide() && !row->isDismissed()) {
        const SwipeSide side = *row->revealedSide();
        if (const auto &pane = row->config().pane(side)) {
            const auto placed = SwipePanePainter::layout(QRectF(rect()), *pane, side, row->offset(),
                                                         layoutDirection() == Qt::RightToLeft);
            _pressedAction = SwipePanePainter::actionAt(placed, event->position());
        }
    }
    pointerPressed(this, event->globalPosition(), event->timestamp(), false);
    event->accept();
}

void SwipeRow::mouseMoveEvent(QMouseEvent *event)
{
    if (_sendingCancel)
        return event->ignore();
    pointerMoved(this, event->globalPosition(), event->timestamp());
}

void SwipeRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (_sendingCancel || event->button() != Qt::LeftButton)
        return event->ignore();
    const bool wasPress = _pointer == Pointer::Pressed;
    const int pressed = std::exchange(_pressedAction, -1);
    pointerReleased(event->globalPosition(), event->timestamp());
    if (!wasPress || pressed < 0)
        return;
    const SwipeController *row = controller();
    if (!row || !row->revealedSide())
        return;
    const SwipeSide side = *row->revealedSide();
    const auto &pane = row->config().pane(side);
    if (!pane || pressed >= int(pane->actions.size()))
        return;
    const auto placed =
        SwipePanePainter::layout(QRectF(rect()), *pane, side, row->offset(), layoutDirection() == Qt::RightToLeft);
    if (SwipePanePainter::actionAt(placed, event->position()) != pressed)
        return;
    // Copied: the tap may rebuild the list and delete this row.
    const SwipeAction action = pane->actions[size_t(pressed)];
    if (action.closesOnTap)
        _group->close(_key);
    if (action.onTap)
        action.onTap();
}

bool SwipeRow::pointerPressed(QObject *, const QPointF &global, quint64 time, bool onContent)
{
    // The press travels up through the content's parents; take it once.
    if (_pointer == Pointer::Pressed && global == _pressGlobal)
        return false;
    const SwipeController *row = controller();
    if (row && row->isDismissed())
        return onContent; // a row on its way out takes no input
    _pointer = Pointer::Pressed;
    _pressGlobal = global;
    _lastX = global.x();
    _pressOnContent = onContent;
    _velocity.reset();
    _velocity.add(global, time);
    // With a pane showing, a tap on the content only closes it.
    _closeOnTap = onContent && row && row->revealedSide();
    return _closeOnTap;
}

bool SwipeRow::pointerMoved(QObject *target, const QPointF &global, quint64 time)
{
    switch (_pointer) {
    case Pointer::Idle:
    case Pointer::Ignoring:
        return false;
    case Pointer::Pressed: {
        _velocity.add(global, time);
        const QPointF moved = global - _pressGlobal;
        const qreal slop = QApplication::startDragDistance();
        if (std::abs(moved.y()) >= slop && std::abs(moved.y()) >= std::abs(moved.x())) {
            _pointer = Pointer::Ignoring; // a vertical scroll, not ours
            return false;
        }
        if (std::abs(moved.x()) < slop)
            return _closeOnTap;
        const qreal along = alongAxis(moved.x());
        const bool canMove =
            _config.enabled && (offset() != 0 || (along > 0 ? bool(_config.startPane) : bool(_config.endPane)));
        if (!canMove) {
            _pointer = Pointer::Ignoring;
            return _closeOnTap;
        }
        startDrag();
        if (_pointer != Pointer::Dragging)
            return _closeOnTap;
        if (_pressOnContent && !_closeOnTap && target != this) {
            // Take the press back from the content so its buttons do not
            // click and its long-press timers stop.
            const QPointF away(-1e6, -1e6);
            QMouseEvent cancel(QEvent::MouseButtonRelease, away, away, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            _sendingCancel = true;
            QCoreApplication::sendEvent(target, &cancel);
            _sendingCancel = false;
        }
        _closeOnTap = false;
        [[fallthrough]];
    }
    case Pointer::Dragging:
        if (_pointer == Pointer::Dragging) {
            _velocity.add(global, time);
            if (SwipeController *row = controller())
                row->dragBy(alongAxis(global.x() - _lastX));
            _lastX = global.x();
        }
        return true;
    }
    return false;
}

bool SwipeRow::pointerReleased(const QPointF &global, quint64 time)
{
    const Pointer pointer = std::exchange(_pointer, Pointer::Idle);
    switch (pointer) {
    case Pointer::Dragging:
        _velocity.add(global, time);
        if (SwipeController *row = controller())
            row->dragBy(alongAxis(global.x() - _lastX));
        finishDrag(alongAxis(_velocity.velocity().x()));
        return true;
    case Pointer::Pressed:
        if (_closeOnTap) {
            _closeOnTap = false;
            close();
            return true;
        }
        return false;
    case Pointer::Idle:
    case Pointer::Ignoring:
        return false;
    }
    return false;
}

void SwipeRow::startDrag()
{
    const bool existed = controller() != nullptr;
    SwipeController *row = _group->controller(_key, _config);
    if (!row->beginDrag(width())) {
        if (!existed && row->isAtRest())
            _group->forget(_key);
        _pointer = Pointer::Ignoring;
        return;
    }
    _pointer = Pointer::Dragging;
    // The drag counts from the touch-down point, so the content catches up
    // with the pointer at once.
    _lastX = _pressGlobal.x();
}

void SwipeRow::finishDrag(qreal velocity)
{
    if (SwipeController *row = controller())
        row->endDrag(velocity);
}

bool SwipeRow::wheel(QWheelEvent *event)
{
    const QPointF delta =
        event->pixelDelta().isNull() ? QPointF(event->angleDelta()) * pixelsPerAngle : QPointF(event->pixelDelta());
    const Qt::ScrollPhase phase = event->phase();
    if (!_wheelDragging && std::abs(delta.x()) <= std::abs(delta.y()))
        return false; // vertical: the list's
    switch (phase) {
    case Qt::ScrollMomentum:
        return _wheelDragging || std::abs(delta.x()) > std::abs(delta.y());
    case Qt::ScrollEnd:
        if (_wheelDragging) {
            _wheelDragging = false;
            _velocity.add(QPointF(_wheelX, 0), event->timestamp());
            finishDrag(alongAxis(_velocity.velocity().x()));
        }
        return true;
    case Qt::ScrollBegin:
    case Qt::ScrollUpdate:
    case Qt::NoScrollPhase:
        break;
    }
    if (!_wheelDragging) {
        if (delta.x() == 0)
            return true;
        const qreal along = alongAxis(delta.x());
        const bool canMove =
            _config.enabled && (offset() != 0 || (along > 0 ? bool(_config.startPane) : bool(_config.endPane)));
        if (!canMove)
            return false;
        const bool existed = controller() != nullptr;
        SwipeController *row = _group->controller(_key, _config);
        if (!row->beginDrag(width())) {
            if (!existed && row->isAtRest())
                _group->forget(_key);
            return true;
        }
        _wheelDragging = true;
        _wheelX = 0;
        _velocity.reset();
        _velocity.add(QPointF(_wheelX, 0), event->timestamp());
    }
    _wheelX += delta.x();
    _velocity.add(QPointF(_wheelX, 0), event->timestamp());
    if (SwipeController *row = controller())
        row->dragBy(alongAxis(delta.x()));
    if (phase == Qt::NoScrollPhase)
        _wheelIdle.start();
    return true;
}

void SwipeRow::wheelEvent(QWheelEvent *event)
{
    if (!wheel(event))
        event->ignore();
}

} // namespace platform::ui
