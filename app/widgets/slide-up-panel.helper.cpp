#include "widgets/slide-up-panel.helper.h"

#include <QWidget>

#include <algorithm>

namespace app {

namespace {

constexpr double shortScreenHeight = 670; // below this the panel takes more of the screen
constexpr double shortScreenShare = 0.95;
constexpr double tallScreenShare = 0.88;
constexpr double landscapeClearance = 160; // kept free above the panel on a phone lying on its side

} // namespace

double SlideUpPanelHelper::maxHeight(double screenHeight, const QMarginsF &padding)
{
    const double base = screenHeight * (screenHeight < shortScreenHeight ? shortScreenShare : tallScreenShare);
    const bool sideInsets = padding.top() == 0 && (padding.left() > 0 || padding.right() > 0);
    return sideInsets ? std::min(base, screenHeight - landscapeClearance) : base;
}

double SlideUpPanelHelper::maxHeight(const QWidget &context)
{
    return maxHeight(context.window()->height(), QMarginsF());
}

} // namespace app
