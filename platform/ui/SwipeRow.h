#pragma once

#include "platform/ui/AnimatedValue.h"
#include "platform/ui/SwipeActionPane.h"

#include <QPointer>
#include <QWidget>

namespace platform::ui {

class HorizontalDragRecognizer;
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
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void sync();
    qreal naturalHeight() const;
    // The axis runs from the start edge to the end edge.
    qreal alongAxis(qreal dx) const { return layoutDirection() == Qt::RightToLeft ? -dx : dx; }
    bool mayStart(qreal dx) const;
    bool beginDrag();

    SwipeGroup *_group;
    QString _key;
    SwipeRowConfig _config;
    QPointer<QWidget> _content;
    HorizontalDragRecognizer *_drag;
    int _pressedAction = -1;
    qreal _appliedFactor = 1;
};

} // namespace platform::ui
