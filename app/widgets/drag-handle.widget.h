#pragma once

#include <QColor>
#include <QSize>
#include <QWidget>

namespace app {

struct DragHandleStyle
{
    QSize size;
    QColor color; // an image in the original look, so it does not follow the theme
};

namespace styles {
inline const DragHandleStyle dragHandle{.size = QSize(40, 5), .color = QColor(0xFFD3D2D4)};
}

// The small rounded bar at the top of every panel page that shows the sheet can be dragged.
class DragHandle final : public QWidget
{
    Q_OBJECT

public:
    explicit DragHandle(QWidget *parent = nullptr, const DragHandleStyle &style = styles::dragHandle);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DragHandleStyle _style;
};

} // namespace app
