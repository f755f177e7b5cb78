/*
 * Sets up a frameless, see-through vertical scroll view and attaches a fade overlay, an overscroll
 * bounce and a scroll indicator, each given this area; setOverscrollEdges only forwards to the
 * bounce.
 */
#include "platform/ui/FadingEdgeScrollArea.h"

#include "platform/ui/EdgeOverscroll.h"
#include "platform/ui/FadingEdges.h"
#include "platform/ui/ScrollIndicator.h"

namespace platform::ui {

FadingEdgeScrollArea::FadingEdgeScrollArea(const QColor &background, QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // FadingEdges refreshes from the vertical scroll bar as it is built, so the viewport is set up
    // before it.
    _fading = new FadingEdges(this, background);
    _overscroll = new EdgeOverscroll(this);
    _indicator = new ScrollIndicator(this);
}

void FadingEdgeScrollArea::setOverscrollEdges(bool top, bool bottom)
{
    _overscroll->setEdges(top, bottom);
}

} // namespace platform::ui
