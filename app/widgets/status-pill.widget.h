#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace app {

struct StatusPillStyle
{
    qreal horizontalPadding;
    qreal verticalPadding;
    qreal radius;
    qreal iconSize;
    qreal gap; // between icon and label
    qreal fontSize;
    qreal fillOpacity; // of the pill's colour behind icon and label
};

namespace styles {
inline constexpr StatusPillStyle statusPill{
    .horizontalPadding = 10,
    .verticalPadding = 4,
    .radius = 20,
    .iconSize = 13,
    .gap = 5,
    .fontSize = 12,
    .fillOpacity = 0.15,
};
} // namespace styles

// A small tinted chip: icon and label in one colour over that colour at low
// opacity. Used for the ping result and for the network verdict. Given less
// than its natural width it shrinks down to its icon and an ellipsis, eliding
// the label, so a long translation never widens what holds it.
class StatusPill final : public QWidget
{
    Q_OBJECT

public:
    StatusPill(char32_t icon, const QString &label, const QColor &color, QWidget *parent = nullptr,
               const StatusPillStyle &style = styles::statusPill);

    void setPill(char32_t icon, const QString &label, const QColor &color);
    char32_t icon() const { return _icon; }
    const QString &label() const { return _label; }
    const QColor &color() const { return _color; }
    // The chip's fill: the colour at the style's opacity.
    QColor fillColor() const;

    // The label as drawn at the present width (elided when it does not fit).
    QString shownLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF labelBox() const;

    const StatusPillStyle _style;
    char32_t _icon;
    QString _label;
    QColor _color;
};

} // namespace app
