#pragma once

#include <QMarginsF>

class QWidget;

namespace app {

class SlideUpPanelHelper
{
public:
    // The device panel's open height for a screen `screenHeight` logical pixels
    // high with the given safe-area padding: 95% of a short screen, 88% from 670
    // up, and at most the height less 160 when the screen lies on its side with
    // side insets (no top padding, some left or right padding).
    static double maxHeight(double screenHeight, const QMarginsF &padding);

    // The same for the screen `context` is on, which on the desktop is its
    // top-level window; desktop windows have no safe-area padding.
    static double maxHeight(const QWidget &context);
};

} // namespace app
