#pragma once

#include "platform/ui/SwipeActionPane.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace platform::ui {

struct PopupMenuStyle
{
    QColor background;
    qreal cornerRadius;
    qreal itemHeight;
    qreal horizontalPadding;
    qreal iconSize;
    qreal iconGap;
    qreal minimumWidth;
    qreal maximumWidth;
    qreal verticalPadding;
    QColor shadowColor;
    qreal shadowBlur;
    QColor highlight;   // laid over the hovered or keyboard-current item
    QColor initialMark; // laid over the item of the initial value
};

namespace styles {
inline const PopupMenuStyle popupMenu{
    .background = QColor(0xFFFFFFFF),
    .cornerRadius = 4,
    .itemHeight = 48,
    .horizontalPadding = 16,
    .iconSize = 20,
    .iconGap = 12,
    .minimumWidth = 112,
    .maximumWidth = 280,
    .verticalPadding = 8,
    .shadowColor = QColor(0, 0, 0, 0x40),
    .shadowBlur = 8,
    .highlight = QColor(0, 0, 0, 0x14),
    .initialMark = QColor(0, 0, 0, 0x1F),
};
} // namespace styles

// One entry of a pop-up menu: an item to choose, or a divider line.
struct PopupMenuItem
{
    QString value{}; // reported when chosen; empty for a divider
    QString label{};
    SwipeIconPainter icon{}; // none: the label alone
    QColor textColor{Qt::black};
    std::optional<int> pixelSize{}; // none: the widget's font
    bool enabled = true;
    bool divider = false;
    qreal dividerHeight = 16;
    QColor dividerColor{0, 0, 0, 0x1F};

    static PopupMenuItem makeDivider(qreal height = 16)
    {
        PopupMenuItem item;
        item.divider = true;
        item.dividerHeight = height;
        return item;
    }
};

// A small pop-up menu of painted items, each with its own text colour and
// size, optional icon and value: opens over an anchor, with the item of the
// initial value (if any) over the anchor's top edge and marked. Mouse and
// keyboard choose (arrows, Return, Escape); a press outside closes it.
class PopupMenu final : public QWidget
{
    Q_OBJECT

public:
    explicit PopupMenu(QWidget *parent = nullptr);

    void setStyle(const PopupMenuStyle &style);
    void setItems(std::vector<PopupMenuItem> items);
    const std::vector<PopupMenuItem> &items() const { return _items; }
    void setInitialValue(std::optional<QString> value) { _initial = std::move(value); }

    // Opens at `anchor`'s top-left corner (plus `offset`), kept on its window.
    void popup(QWidget *anchor, QPoint offset = {});
    // The rectangle of item `index`, in the menu's coordinates.
    QRectF itemRect(int index) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void triggered(const QString &value);
    // Closed without a choice.
    void cancelled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int itemAt(const QPointF &point) const;
    void choose(int index);
    void step(int direction);
    qreal itemTop(int index) const;
    qreal margin() const;

    PopupMenuStyle _style = styles::popupMenu;
    std::vector<PopupMenuItem> _items;
    std::optional<QString> _initial;
    int _current = -1;
    bool _chosen = false;
};

} // namespace platform::ui
