/*
 * Lays a widget out as three layers: a body filling it, an underlay painting a dimming backdrop
 * and the sheet's shadow, and a rounded sheet rising from the bottom. relayout places all of them
 * from the controller's position and runs on each position change, resize, style change and
 * open-height change. The sheet holds a clipping child masked to its rounded outline, and the
 * content sits in that child's layout. Left-button input the content leaves to the sheet becomes a
 * drag. A move past the drag distance, more vertical than horizontal, starts it, later moves feed
 * pixel deltas to the controller, and a release hands over the tracked vertical velocity.
 */
#include "platform/ui/SlidingPanel.h"

#include "platform/ui/AnimatedColor.h"
#include "platform/ui/SlidingPanelController.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace platform::ui {

// The sheet: paints its rounded face and carries the content; presses its
// content leaves unhandled arrive here and become drags.
class SlidingPanel::Sheet final : public QWidget
{
public:
    explicit Sheet(SlidingPanel *panel)
        : QWidget(panel)
        , _panel(panel)
    {
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is read on each paint; the constructor connects the animated colour's changes
        // to a repaint of this sheet.
        painter.fillPath(roundedTopPath(QRectF(rect()), _panel->_style.cornerRadius), _panel->sheetColor());
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Other buttons are ignored so they propagate to the parent.
        if (event->button() != Qt::LeftButton)
            return event->ignore();
        // Moves carry no button check; sheetMoved drops them unless a left press on the sheet
        // started a gesture.
        _panel->sheetPressed(event->globalPosition(), event->timestamp());
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        _panel->sheetMoved(event->globalPosition(), event->timestamp());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return event->ignore();
        _panel->sheetReleased(event->globalPosition(), event->timestamp());
    }

private:
    SlidingPanel *_panel;
};

// Between the body and the sheet: the backdrop that darkens the body as the
// panel opens (and closes it on a tap), and the sheet's shadow.
class SlidingPanel::Underlay final : public QWidget
{
public:
    explicit Underlay(SlidingPanel *panel)
        : QWidget(panel)
        , _panel(panel)
    {
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const qreal opacity = _panel->backdropOpacity();
        if (opacity > 0) {
            QColor backdrop = _panel->_style.backdropColor;
            // The backdrop's own alpha is scaled by the position-based opacity: opaque black at
            // half open with the default 0.5 gets alpha 0.25.
            backdrop.setAlphaF(float(backdrop.alphaF() * opacity));
            painter.fillRect(rect(), backdrop);
        }
        const QRectF sheet = _panel->sheetRect();
        // The shadow is painted only while part of the sheet is above the bottom edge.
        if (sheet.top() < height())
            _shadow.paint(painter, sheet, _panel->_style.cornerRadius, _panel->_style.shadowColor,
                          _panel->_style.shadowBlur);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        _pressPos = event->position();
        // Only a left press arms a tap; the release also needs the left button and a move shorter
        // than the drag distance.
        _pressed = event->button() == Qt::LeftButton;
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const bool tap = _pressed && event->button() == Qt::LeftButton &&
                         (event->position() - _pressPos).manhattanLength() < QApplication::startDragDistance();
        _pressed = false;
        if (tap && _panel->_style.backdropTapCloses)
            _panel->_controller->close();
    }

private:
    SlidingPanel *_panel;
    SheetShadow _shadow;
    QPointF _pressPos;
    bool _pressed = false;
};

SlidingPanel::SlidingPanel(QWidget *parent, SlidingPanelController *controller)
    : QWidget(parent)
    , _controller(controller ? controller : new SlidingPanelController(this))
    , _underlay(new Underlay(this))
    , _sheet(new Sheet(this))
    , _clip(new QWidget(_sheet))
    , _sheetColor(new AnimatedColor(QColor(Qt::white), this))
{
    auto *layout = new QVBoxLayout(_clip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // By default the sheet opens to the panel's full height.
    _openHeight = [](const QSize &size) { return qreal(size.height()); };
    connect(_controller, &SlidingPanelController::positionChanged, this, [this] { relayout(); });
    // qOverload<> selects the argument-less QWidget::update among its overloads.
    connect(_sheetColor, &AnimatedColor::colorChanged, _sheet, qOverload<>(&QWidget::update));
    relayout();
}

SlidingPanel::~SlidingPanel() = default;

void SlidingPanel::setStyle(const SlidingPanelStyle &style)
{
    _style = style;
    // The mask depends on the radius, and relayout rebuilds it only on a size change, so a new
    // style resets it here.
    _clip->setMask(roundedTopRegion(_sheet->size(), _style.cornerRadius));
    relayout();
    _underlay->update();
    _sheet->update();
}

void SlidingPanel::setBody(QWidget *body)
{
    if (_body == body)
        return;
    // _body is a QPointer, so a body the caller already destroyed reads as null here and deleting
    // it does nothing.
    delete _body;
    _body = body;
    if (_body) {
        _body->setParent(this);
        // Puts the body below the underlay and sheet in stacking order.
        _body->lower();
        _body->show();
    }
    relayout();
}

void SlidingPanel::setContent(QWidget *content)
{
    if (_content == content)
        return;
    delete _content;
    _content = content;
    if (_content) {
        // The content fills the clip through its layout and is masked with it.
        _clip->layout()->addWidget(_content);
        _content->show();
    }
}

void SlidingPanel::setOpenHeight(HeightRule rule)
{
    _openHeight = std::move(rule);
    relayout();
}

void SlidingPanel::setOpenHeight(qreal height)
{
    setOpenHeight([height](const QSize &) { return height; });
}

qreal SlidingPanel::openHeight() const
{
    // A rule that returns a negative height is clamped to 0; with no rule the panel's height is
    // used.
    return std::max<qreal>(0, _openHeight ? _openHeight(size()) : height());
}

void SlidingPanel::setSheetColor(const QColor &color, Motion motion)
{
    _sheetColor->moveTo(color, motion, _style.colorDuration, _style.colorCurve);
}

QColor SlidingPanel::sheetColor() const
{
    return _sheetColor->color();
}

QRectF SlidingPanel::sheetRect() const
{
    const qreal w = width();
    // Example: width 800 with maxSheetWidth 600 gives margins of 100 on each side.
    const qreal margin = w > _style.maxSheetWidth ? (w - _style.maxSheetWidth) / 2 : 0;
    const qreal open = openHeight();
    // closedHeight is capped at the open height, so a short open height never leaves the closed
    // sheet taller than the open one.
    const qreal closed = std::min(_style.closedHeight, open);
    const qreal shown = closed + (open - closed) * _controller->position();
    // The rect always has the open height and slides down below the panel when partly open.
    // Example: open 500, closed 0, position 0.4 gives shown 200, with the top 200 above the
    // bottom.
    return QRectF(margin, height() - shown, w - 2 * margin, open);
}

qreal SlidingPanel::bodyOffset() const
{
    const qreal closed = std::min(_style.closedHeight, openHeight());
    // Example: parallax 0.1 with travel 500, fully open, lifts the body by 50 pixels; relayout
    // applies it as a negative y.
    return _style.parallax * (openHeight() - closed) * _controller->position();
}

qreal SlidingPanel::backdropOpacity() const
{
    return _style.backdropOpacity * _controller->position();
}

void SlidingPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void SlidingPanel::relayout()
{
    const qreal open = openHeight();
    // Travel is refreshed on each layout so drag pixels map to position against the current size.
    _controller->setTravel(open - std::min(_style.closedHeight, open));

    if (_body)
        _body->setGeometry(0, -int(std::round(bodyOffset())), width(), height());

    const QRectF sheet = sheetRect();
    // With closedHeight 0 a closed sheet's top is at the bottom edge, so the sheet and underlay
    // hide.
    const bool showing = sheet.top() < height();
    const QRect sheetGeometry(int(std::round(sheet.left())), int(std::round(sheet.top())),
                              int(std::round(sheet.width())), int(std::round(sheet.height())));
    // The geometry is set only on a change, and the mask is rebuilt only on a size change, because
    // a pure move keeps the outline.
    if (_sheet->geometry() != sheetGeometry) {
        const bool resized = _sheet->size() != sheetGeometry.size();
        _sheet->setGeometry(sheetGeometry);
        if (resized) {
            _clip->setGeometry(_sheet->rect());
            _clip->setMask(roundedTopRegion(_sheet->size(), _style.cornerRadius));
        }
    }
    _sheet->setVisible(showing);

    // The backdrop takes input (and hides the body from it) only while it
    // shows; a closed panel leaves the body alone.
    _underlay->setGeometry(rect());
    _underlay->setVisible(showing);
    // With closedHeight above 0 the underlay stays visible when closed but lets input through,
    // since the backdrop opacity is 0.
    _underlay->setAttribute(Qt::WA_TransparentForMouseEvents, backdropOpacity() <= 0);
    _underlay->update();
}

void SlidingPanel::sheetPressed(const QPointF &globalPos, quint64 time)
{
    _pressed = true;
    _dragging = false;
    _pressPos = globalPos;
    _lastY = globalPos.y();
    // The tracker restarts on each press, so a release measures only this gesture.
    _velocity.reset();
    _velocity.add(globalPos, time);
}

void SlidingPanel::sheetMoved(const QPointF &globalPos, quint64 time)
{
    if (!_pressed || !_draggable)
        return;
    _velocity.add(globalPos, time);
    if (!_dragging) {
        const QPointF moved = globalPos - _pressPos;
        // It stays a press until the vertical movement reaches the drag distance and outweighs the
        // horizontal one, so sideways swipes never move the sheet.
        if (std::abs(moved.y()) < QApplication::startDragDistance() || std::abs(moved.y()) < std::abs(moved.x()))
            return;
        _dragging = true;
        _controller->beginDrag();
        // Start from the touch-down point: the sheet does not jump by the slop.
        _lastY = _pressPos.y();
    }
    // Moving the pointer up lowers y, so the last y minus the current y is positive upwards, as
    // dragBy expects.
    _controller->dragBy(_lastY - globalPos.y());
    _lastY = globalPos.y();
}

void SlidingPanel::sheetReleased(const QPointF &globalPos, quint64 time)
{
    if (!_pressed)
        return;
    _pressed = false;
    // A press that never became a drag ends without touching the controller.
    if (!_dragging)
        return;
    _dragging = false;
    _velocity.add(globalPos, time);
    // The final movement is applied before endDrag reads the position to choose an end.
    _controller->dragBy(_lastY - globalPos.y());
    // Negated because screen y grows downwards while the controller counts upwards as positive.
    _controller->endDrag(-_velocity.velocity().y());
}

} // namespace platform::ui
