#pragma once

#include "platform/ui/AnimatedValue.h"
#include "platform/ui/SwipeActionPane.h"
#include "platform/ui/VelocityTracker.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform::ui {

class SwipeController;
class SwipeGroup;

// A list row whose content slides aside to reveal action panes. The swipe
// state lives in the group under the row's key, so a list may build rows
// lazily, rebuild them or reuse one widget for another key (`setKey`) and an
// open or dismissed row keeps its look. A horizontal drag that starts on the
// content (mouse, touch, or a horizontal touchpad swipe) moves it; a press
// that turns into such a drag is taken back from the content, so its buttons
// do not click. While a pane shows, a tap on the content closes it.
class SwipeRow final : public QWidget
{
    Q_OBJECT

public:
    explicit SwipeRow(SwipeGroup *group, QWidget *parent = nullptr);
    ~SwipeRow() override;

    void setKey(const QString &key);
    const QString &key() const { return _key; }

    void setConfig(SwipeRowConfig config);
    const SwipeRowConfig &config() const { return _config; }

    // The row takes ownership; a new content replaces (and deletes) the old.
    void setContent(QWidget *content);
    QWidget *content() const { return _content; }

    void open(SwipeSide side, Motion motion = Motion::Animate);
    void close(Motion motion = Motion::Animate);
    void dismiss(SwipeSide side, std::chrono::milliseconds collapse, std::function<void()> onDismissed = {});

    // The row's state in its group; none while it is at rest.
    SwipeController *controller() const;
    qreal offset() const;
    qreal heightFactor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void watch(QObject *object);
    void sync();
    qreal naturalHeight() const;
    // The axis runs from the start edge to the end edge.
    qreal alongAxis(qreal dx) const { return layoutDirection() == Qt::RightToLeft ? -dx : dx; }

    bool pointerPressed(QObject *target, const QPointF &global, quint64 time, bool onContent);
    bool pointerMoved(QObject *target, const QPointF &global, quint64 time);
    bool pointerReleased(const QPointF &global, quint64 time);
    bool wheel(QWheelEvent *event);
    void startDrag();
    void finishDrag(qreal velocity);

    SwipeGroup *_group;
    QString _key;
    SwipeRowConfig _config;
    QPointer<QWidget> _content;

    enum class Pointer { Idle, Pressed, Dragging, Ignoring };
    Pointer _pointer = Pointer::Idle;
    QPointF _pressGlobal;
    qreal _lastX = 0;
    bool _pressOnContent = false;
    int _pressedAction = -1;
    bool _closeOnTap = false;
    VelocityTracker _velocity;
    bool _sendingCancel = false;

    // A touchpad or tilt-wheel swipe: scroll phases when the device gives
    // them, otherwise the end is a short pause in the stream.
    bool _wheelDragging = false;
    qreal _wheelX = 0;
    QTimer _wheelIdle;
};

} // namespace platform::ui
