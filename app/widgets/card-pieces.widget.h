#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QWidget>

class QPainter;

namespace app {

// An icon of the Material font at a fixed size, in one colour. It takes no
// pointer input, so a tap on it reaches the card beneath.
class IconView final : public QWidget
{
    Q_OBJECT

public:
    IconView(char32_t codePoint, qreal size, QWidget *parent = nullptr);

    void setIcon(char32_t codePoint);
    void setColor(const QColor &color);
    char32_t icon() const { return _codePoint; }
    const QColor &color() const { return _color; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char32_t _codePoint;
    qreal _size;
    QColor _color;
};

// One line of text, cut with an ellipsis when it is wider than its box. It
// takes no pointer input.
class TextLine final : public QWidget
{
    Q_OBJECT

public:
    TextLine(qreal pixelSize, QWidget *parent = nullptr, QFont::Weight weight = QFont::Normal);

    void setText(const QString &text);
    void setColor(const QColor &color);
    // Clip instead of an ellipsis (a label that must not change).
    void setElide(bool elide);
    // Centred text that does not fit starts at the left edge and is cut at the right.
    void setCentered(bool centered);
    const QString &text() const { return _text; }
    const QColor &color() const { return _color; }
    // What is drawn now, after the ellipsis.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
    QColor _color;
    bool _elide = true;
    bool _centered = false;
};

// The look of the toolkit's raised button the cards are made of.
struct RaisedCardStyle
{
    qreal radius;
    QMarginsF padding;
    qreal restElevation;
    qreal pressedElevation;
    QColor shadowColor; // at full elevation strength
    qreal pressedShade; // opacity of the text colour laid over a pressed card
};

namespace styles {
inline const RaisedCardStyle raisedCard{
    .radius = 20,
    .padding = QMarginsF(15, 15, 15, 15),
    .restElevation = 2,
    .pressedElevation = 6,
    .shadowColor = QColor(0, 0, 0, 0x30),
    .pressedShade = 0.12,
};
} // namespace styles

// Paints a card of `style` filling `card`, with its shadow in the margin below
// and, when pressed, the shade laid over it.
void paintRaisedCard(QPainter &painter, const QRectF &card, const RaisedCardStyle &style, const QColor &fill,
                     bool pressed, const QColor &shade);

// A card that shows things and takes no taps: the same surface as a raised
// card at rest.
class CardSurface final : public QWidget
{
    Q_OBJECT

public:
    explicit CardSurface(QWidget *parent = nullptr, const RaisedCardStyle &style = styles::raisedCard);

    void setFill(const QColor &fill);
    const QColor &fill() const { return _fill; }
    // Margins for the content layout: the padding inside the card.
    QMargins contentMargins() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RaisedCardStyle _style;
    QColor _fill;
};

// A rounded card that reacts to taps as one button: its content widgets are
// laid out inside the padding and leave pointer input to the card unless they
// take it themselves (a link icon on the card).
class RaisedCard : public QAbstractButton
{
    Q_OBJECT

public:
    explicit RaisedCard(QWidget *parent = nullptr, const RaisedCardStyle &style = styles::raisedCard);

    void setColors(const QColor &fill, const QColor &pressedShade);
    const QColor &fill() const { return _fill; }
    const RaisedCardStyle &style() const { return _style; }

    // The space the shadow takes below the card (inside the widget).
    int shadowMargin() const;
    // Margins for the card's content layout: the padding inside the card.
    QMargins contentMargins() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Where the card itself lies in the widget.
    QRectF cardRect() const;

private:
    RaisedCardStyle _style;
    QColor _fill;
    QColor _shade;
};

// A tappable icon of the Material font (a link on a card). It takes the taps
// on it, so they never reach the card beneath.
class LinkIcon final : public QAbstractButton
{
    Q_OBJECT

public:
    LinkIcon(char32_t codePoint, qreal size, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    const QColor &color() const { return _color; }
    char32_t codePoint() const { return _codePoint; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char32_t _codePoint;
    qreal _size;
    QColor _color;
};

// Keeps `widget` (and its children) from taking pointer input, so the card under it does.
void passPointerThrough(QWidget *widget);

} // namespace app
