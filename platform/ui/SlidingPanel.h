#pragma once

#include "platform/ui/AnimatedValue.h"
#include "platform/ui/SheetShape.h"
#include "platform/ui/VelocityTracker.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace platform::ui {

class AnimatedColor;
class SlidingPanelController;

// The look of a sliding panel.
struct SlidingPanelStyle
{
    qreal cornerRadius;
    QColor shadowColor;
    qreal shadowBlur;
    QColor backdropColor;
    qreal backdropOpacity; // when fully open; it grows linearly with the position
    bool backdropTapCloses;
    qreal parallax;      // share of the travel the body moves up when open; 0 = off
    qreal maxSheetWidth; // wider windows centre the sheet with equal side margins
    qreal closedHeight;  // how much of a closed sheet shows
    std::chrono::milliseconds colorDuration;
    QEasingCurve colorCurve;
};

namespace styles {
inline const SlidingPanelStyle slidingPanel{
    .cornerRadius = 40,
    .shadowColor = QColor(0, 0, 0, 0x40),
    .shadowBlur = 8,
    .backdropColor = QColor(0, 0, 0),
    .backdropOpacity = 0.5,
    .backdropTapCloses = true,
    .parallax = 0.1,
    .maxSheetWidth = 600,
    .closedHeight = 0,
    .colorDuration = std::chrono::milliseconds(200),
    .colorCurve = QEasingCurve(QEasingCurve::Linear),
};
} // namespace styles

// A sheet that slides up from the bottom over a body: the body and its
// backdrop fill the widget, the sheet carries the panel content. Position and
// motion belong to the controller; this widget turns pointer input into drags
// for it and lays itself out from its position.
//
// Drags start on the sheet wherever its content leaves the press unhandled
// (header, handle, titles, empty space). A tap on the backdrop closes it.
class SlidingPanel final : public QWidget
{
    Q_OBJECT

public:
    using HeightRule = std::function<qreal(const QSize &panelSize)>;

    // Without a controller the panel makes its own.
    explicit SlidingPanel(QWidget *parent = nullptr, SlidingPanelController *controller = nullptr);
    ~SlidingPanel() override;

    SlidingPanelController *controller() const { return _controller; }

    void setStyle(const SlidingPanelStyle &style);
    const SlidingPanelStyle &style() const { return _style; }

    // The panel takes ownership of both; a new one replaces (and deletes) the old.
    void setBody(QWidget *body);
    void setContent(QWidget *content);
    QWidget *body() const { return _body; }
    QWidget *content() const { return _content; }

    // The fully open height of the sheet, recomputed from the panel's size.
    void setOpenHeight(HeightRule rule);
    void setOpenHeight(qreal height);
    qreal openHeight() const;

    void setSheetColor(const QColor &color, Motion motion = Motion::Animate);
    QColor sheetColor() const;

    void setDraggable(bool draggable) { _draggable = draggable; }

    // Where things are for the current position, in this widget's coordinates.
    QRectF sheetRect() const;
    qreal bodyOffset() const;
    qreal backdropOpacity() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Sheet;
    class Underlay;

    void relayout();
    void sheetPressed(const QPointF &globalPos, quint64 time);
    void sheetMoved(const QPointF &globalPos, quint64 time);
    void sheetReleased(const QPointF &globalPos, quint64 time);

    SlidingPanelStyle _style = styles::slidingPanel;
    SlidingPanelController *_controller;
    QPointer<QWidget> _body;
    QPointer<QWidget> _content;
    Underlay *_underlay;
    Sheet *_sheet;
    QWidget *_clip;
    AnimatedColor *_sheetColor;
    HeightRule _openHeight;
    bool _draggable = true;

    // The pointer gesture on the sheet.
    bool _pressed = false;
    bool _dragging = false;
    QPointF _pressPos;
    qreal _lastY = 0;
    VelocityTracker _velocity;
};

} // namespace platform::ui
