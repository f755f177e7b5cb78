/*
 * Builds the light and dark themes and the brand gradient as function-local statics, each made on
 * its first call and then returned by reference for good. It also turns an AppGradient's relative
 * end points into a QLinearGradient over a concrete rectangle. Colours are written as 0xAARRGGBB
 * and go through argb, so their alpha byte is kept.
 */
#include "constants/app-theme.h"

#include "constants/app-colors.h"

namespace app {

namespace {

// fromRgba reads the top byte as alpha, so every value here with a top byte of 0xFF comes out
// fully opaque.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

// Relative points within any area: the corner pair runs diagonally, and the centre pair runs
// horizontally through the middle, which the dark theme uses.
const QPointF topLeft(0.0, 0.0);
const QPointF bottomRight(1.0, 1.0);
const QPointF centreLeft(0.0, 0.5);
const QPointF centreRight(1.0, 0.5);

} // namespace

QLinearGradient AppGradient::toLinearGradient(const QRectF &area) const
{
    // Maps a relative point into the area; for example, area (10, 20, 100 wide, 50 high) with
    // relative (0.5, 1) gives (60, 70).
    const auto at = [&area](const QPointF &relative) {
        return QPointF(area.left() + relative.x() * area.width(), area.top() + relative.y() * area.height());
    };
    QLinearGradient gradient(at(begin), at(end));
    gradient.setSpread(QGradient::PadSpread);
    // Stops are spaced evenly from 0 to 1, so three colours get 0, 0.5 and 1. A single colour gets
    // stop 0 and avoids a division by zero. An empty list makes last -1 and adds no stop.
    const qsizetype last = colors.size() - 1;
    for (qsizetype i = 0; i <= last; ++i)
        gradient.setColorAt(last == 0 ? 0.0 : qreal(i) / qreal(last), colors[i]);
    return gradient;
}

const AppTheme &lightTheme()
{
    // Designated initializers must follow AppTheme's member order, or the code does not compile.
    static const AppTheme theme{
        .primaryGradient = {{argb(colors::brandBlue), argb(colors::brandPurple)}, topLeft, bottomRight},
        .secondaryGradient = {{argb(0xFFC4E4F5), argb(0xFFCECCF4)}, topLeft, bottomRight},
        .textColor = argb(0xFF000000),
        .buttonBorderColor = argb(0xFFD3D2D4),
        .backgroundColor = argb(0xFFFFFFFF),
        .cardColor = argb(0xFFFFFFFF),
        .secondaryTextColor = argb(0xFF818181),
        .dividerColor = argb(0xFF545454),
        .buttonColor = argb(0xFFFFFFFF),
        .footerColor = argb(0xFFF0F0F0),
        .inputFillColor = argb(0xFFECECEC),
        .inputHintColor = argb(0xFF495057),
        .inputTextColor = argb(0xFF495057),
        .menuTextColor = argb(0xFF818181),
    };
    return theme;
}

const AppTheme &darkTheme()
{
    // Both gradients repeat one colour, so the dark header paints flat.
    static const AppTheme theme{
        .primaryGradient = {{argb(0xFF171518), argb(0xFF171518)}, centreLeft, centreRight},
        .secondaryGradient = {{argb(0xFF0B0A0B), argb(0xFF0B0A0B)}, centreLeft, centreRight},
        .textColor = argb(0xFFFFFFFF),
        .buttonBorderColor = argb(0xFF3D3A3D),
        .backgroundColor = argb(0xFF000000),
        .cardColor = argb(0xFF171518),
        .secondaryTextColor = argb(0xFFFFFFFF),
        .dividerColor = argb(0xFFBBBBBB),
        .buttonColor = argb(0xFF171518),
        .footerColor = argb(0xFF000000),
        .inputFillColor = argb(0xFF3D3A3D),
        .inputHintColor = argb(0xFFFFFFFF),
        .inputTextColor = argb(0xFFFFFFFF),
        .menuTextColor = argb(0xFFFFFFFF),
    };
    return theme;
}

const AppGradient &brandGradient()
{
    // Has the same colours and corners as the light theme's primary gradient, but is a separate
    // object.
    static const AppGradient gradient{{argb(colors::brandBlue), argb(colors::brandPurple)}, topLeft, bottomRight};
    return gradient;
}

} // namespace app
