#pragma once

#include <QColor>
#include <QScrollArea>

namespace platform::ui {

class EdgeOverscroll;
class FadingEdges;
class ScrollIndicator;

// A frameless, see-through vertical scroll view whose content fades out over
// the first and last tenth of its visible height into the given background
// (only where more content lies beyond) and bounces when pulled past its
// ends; `setOverscrollEdges(false, true)` stops it exactly at the top while
// the bottom still bounces. A thin indicator over its right edge shows while
// it scrolls, in place of the desktop's scroll bar.
class FadingEdgeScrollArea final : public QScrollArea
{
    Q_OBJECT

public:
    explicit FadingEdgeScrollArea(const QColor &background, QWidget *parent = nullptr);

    void setOverscrollEdges(bool top, bool bottom);

    FadingEdges *fadingEdges() const { return _fading; }
    EdgeOverscroll *overscroll() const { return _overscroll; }
    ScrollIndicator *scrollIndicator() const { return _indicator; }

private:
    FadingEdges *_fading;
    EdgeOverscroll *_overscroll;
    ScrollIndicator *_indicator;
};

} // namespace platform::ui
