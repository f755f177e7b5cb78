#pragma once

#include "constants/app-theme.h"

#include <QColor>
#include <QPainterPath>
#include <QSizeF>
#include <QWidget>

namespace platform::plugins {
class Analytics;
}

namespace app {

class CubitProvider;
class WakeUpButton;

// The outline of the curved header for a box of `size`: the top corners, down
// the sides to 80 above the bottom, and a curve whose lowest point, at the
// centre, lies 40 above the bottom.
class CurvedHeaderClipper
{
public:
    static constexpr qreal sideDrop = 80; // the sides end this far above the bottom

    static QPainterPath getClip(const QSizeF &size);
};

struct HeaderStyle
{
    qreal bandOffset; // how much lower the under-layer sits
    qreal titleSize;
    qreal titleTop;
    QColor titleColor;
};

namespace styles {
inline const HeaderStyle header{
    .bandOffset = 30,
    .titleSize = 16,
    .titleTop = 20,
    .titleColor = QColor(0xFF, 0xFF, 0xFF),
};
} // namespace styles

// The curved header: a gradient box cut by the curve, a second gradient band
// showing 30 below it, the title and the wake button. It takes the height of
// HeaderCubit in the layout; the widget is one band taller, and whatever is
// laid out below it lies over the band.
class Header final : public QWidget
{
    Q_OBJECT

public:
    Header(CubitProvider &cubits, platform::plugins::Analytics &analytics, QWidget *parent = nullptr,
           const HeaderStyle &style = styles::header);

    // The height it takes in the layout (300 or 340).
    int headerHeight() const { return _height; }
    // The widget's own height: the header and the band below it.
    int paintedHeight() const { return _height + int(_style.bandOffset); }
    WakeUpButton *wakeUpButton() const { return _button; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void headerHeightChanged(int height);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeButton();

    const HeaderStyle _style;
    WakeUpButton *_button;
    int _height = 0;
    AppGradient _primary;
    AppGradient _secondary;
};

} // namespace app
