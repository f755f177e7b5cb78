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
    QColor outline;     // the plain edge drawn instead of the shadow where windows cannot be translucent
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
    .outline = QColor(0, 0, 0, 0x3D),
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

// Whether the window system shows translucent top-level windows over what lies
// below them (a compositor runs); where it does not, their see-through pixels
// come out black.
bool windowSystemShowsTranslucency();

class ScrollIndicator;

// A small pop-up menu of painted items, each with its own text colour and
// size, optional icon and value: opens over an anchor, with the item of the
// initial value (if any) over the anchor's top edge and marked. Mouse and
// keyboard choose (arrows, Return, Escape); a press outside closes it. It is
// never taller than the anchor's window: a longer menu scrolls (wheel, drag,
// arrows, Page Up/Down, Home/End) and opens with the initial item in view.
// Its soft shadow is drawn only where the window system can show it;
// elsewhere the menu is opaque with a plain outline.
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
    // The rectangle of item `index`, in the menu's coordinates (as scrolled).
    QRectF itemRect(int index) const;
    // The card that holds the items (inside the shadow, if one is drawn).
    QRectF cardRect() const;
    // How far the items are scrolled, 0..maximumScroll().
    qreal scrollOffset() const { return _scroll; }
    qreal maximumScroll() const;
    // The item under the keyboard or pointer, -1 for none.
    int currentIndex() const { return _current; }
    bool drawsShadow() const { return _shadow; }
    ScrollIndicator *scrollIndicator() const { return _indicator; }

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
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int itemAt(const QPointF &point) const;
    void choose(int index);
    void step(int direction, int count = 1);
    void jumpTo(int index, int direction);
    // Offset of item `index` from the top of the items' content (unscrolled).
    qreal contentTop(int index) const;
    qreal contentHeight() const;
    qreal margin() const;
    void scrollTo(qreal offset, bool byUser);
    void ensureVisible(int index);

    PopupMenuStyle _style = styles::popupMenu;
    std::vector<PopupMenuItem> _items;
    std::optional<QString> _initial;
    int _current = -1;
    bool _chosen = false;
    bool _shadow = false;
    qreal _scroll = 0;
    // A press that moves far enough scrolls instead of choosing.
    std::optional<QPointF> _pressAt;
    qreal _pressScroll = 0;
    bool _dragging = false;
    ScrollIndicator *_indicator;
};

} // namespace platform::ui
