#pragma once

#include <QColor>
#include <QScrollArea>

namespace platform::ui {

class EdgeOverscroll;
class FadingEdges;

// A frameless, see-through vertical scroll view whose content fades out over
// the first and last tenth of its visible height into the given background
// (only where more content lies beyond) and bounces when pulled past its
// ends; `setOverscrollEdges(false, true)` stops it exactly at the top while
// the bottom still bounces.
class FadingEdgeScrollArea final : public QScrollArea
{
    Q_OBJECT

public:
    explicit FadingEdgeScrollArea(const QColor &background, QWidget *parent = nullptr);

    void setOverscrollEdges(bool top, bool bottom);

    FadingEdges *fadingEdges() const { return _fading; }
    EdgeOverscroll *overscroll() const { return _overscroll; }

private:
    FadingEdges *_fading;
    EdgeOverscroll *_overscroll;
};

} // namespace platform::ui
