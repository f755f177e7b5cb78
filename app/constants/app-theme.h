#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QPointF>
#include <QRectF>

namespace app {

// A two-colour linear gradient laid over whatever area it paints: `begin` and
// `end` are relative to that area, (0, 0) its top-left and (1, 1) its
// bottom-right corner. Outside the two ends the end colours carry on.
struct AppGradient
{
    QList<QColor> colors;
    QPointF begin;
    QPointF end;

    // The gradient over `area`, ready for a brush.
    QLinearGradient toLinearGradient(const QRectF &area) const;

    friend bool operator==(const AppGradient &, const AppGradient &) = default;
};

// Every colour the screens take from the appearance in force.
struct AppTheme
{
    AppGradient primaryGradient;   // main layer of the curved header
    AppGradient secondaryGradient; // under-layer of the curved header
    QColor textColor;              // primary text and icons
    QColor buttonBorderColor;      // ring and splash of the wake button
    QColor backgroundColor;        // page background, onboarding overlay, footer top line
    QColor cardColor;              // device panel, cards, pop-up menus
    QColor secondaryTextColor;     // descriptive and secondary texts
    QColor dividerColor;           // divider lines
    QColor buttonColor;            // fill of the wake button
    QColor footerColor;            // footer bar and the system navigation bar
    QColor inputFillColor;         // fill of text inputs and drop-downs
    QColor inputHintColor;         // hint text inside inputs
    QColor inputTextColor;         // entered text of inputs
    QColor menuTextColor;          // entries of the slide-out menu

    friend bool operator==(const AppTheme &, const AppTheme &) = default;
};

// The two themes, each built once on first use and never changed.
const AppTheme &lightTheme();
const AppTheme &darkTheme();

// The brand gradient: brand blue to brand purple, top-left to bottom-right.
const AppGradient &brandGradient();

} // namespace app
