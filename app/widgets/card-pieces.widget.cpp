/*
 * Small painted pieces that cards are built from: a fixed-size icon, a single text line, a
 * tappable raised card, a card surface that ignores taps, and a tappable link icon. IconView and
 * TextLine set WA_TransparentForMouseEvents, so presses pass to the widget beneath, while
 * RaisedCard and LinkIcon are QAbstractButtons that take them. Both card kinds paint through
 * paintRaisedCard: stacked shadow outlines fall into a bottom strip, then the fill goes on top,
 * and a shade is added while pressed. Content layouts should use contentMargins so content keeps
 * clear of that shadow strip.
 */
#include "widgets/card-pieces.widget.h"

#include "widgets/app-fonts.h"
#include "widgets/material-icons.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace app {

IconView::IconView(char32_t codePoint, qreal size, QWidget *parent)
    : QWidget(parent)
    , _codePoint(codePoint)
    , _size(size)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Fixed in both directions, so sizeHint is the widget's only size.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconView::setIcon(char32_t codePoint)
{
    // Skips the repaint when nothing changed.
    if (_codePoint == codePoint)
        return;
    _codePoint = codePoint;
    update();
}

void IconView::setColor(const QColor &color)
{
    if (_color == color)
        return;
    _color = color;
    update();
}

QSize IconView::sizeHint() const
{
    // Rounds a fractional size up, e.g. 22.5 gives 23, so the square never cuts off the glyph.
    const int side = int(std::ceil(_size));
    return {side, side};
}

void IconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The glyph is drawn in a _size square at the top-left corner, not centred in the widget; the
    // fixed size policy keeps the two the same.
    paintMaterialIcon(painter, QRectF(0, 0, _size, _size), _codePoint, _color);
}

TextLine::TextLine(qreal pixelSize, QWidget *parent, QFont::Weight weight)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(textFont(pixelSize, weight));
    // Ignored width lets a layout give the line less than its text needs, and elision handles the
    // overflow; Fixed height keeps it one line tall.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void TextLine::setText(const QString &text)
{
    if (_text == text)
        return;
    _text = text;
    // Only the text changes sizeHint, so only here is updateGeometry needed; a colour change just
    // repaints.
    updateGeometry();
    update();
}

void TextLine::setColor(const QColor &color)
{
    if (_color == color)
        return;
    _color = color;
    update();
}

void TextLine::setElide(bool elide)
{
    _elide = elide;
    update();
}

void TextLine::setCentered(bool centered)
{
    _centered = centered;
    update();
}

QString TextLine::shownText() const
{
    if (!_elide)
        return _text;
    // The result depends on the current widget width: text wider than the widget is cut at the
    // right and ends in an ellipsis.
    return QFontMetricsF(font()).elidedText(_text, Qt::ElideRight, width());
}

QSize TextLine::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The width is the full, uncut text advance and the height is the font's line height, both
    // rounded up.
    return {int(std::ceil(metrics.horizontalAdvance(_text))), int(std::ceil(metrics.height()))};
}

QSize TextLine::minimumSizeHint() const
{
    // Zero minimum width lets layouts squeeze the line to nothing while it stays one line tall.
    return {0, sizeHint().height()};
}

void TextLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(_color);
    painter.setFont(font());
    const QString shown = shownText();
    // Clipped text that is wider than the box is drawn left-aligned, so its start stays visible
    // and the overflow is cut at the right edge.
    const bool fits = QFontMetricsF(font()).horizontalAdvance(shown) <= width();
    const Qt::Alignment horizontal = _centered && fits ? Qt::AlignHCenter : Qt::AlignLeft;
    painter.drawText(rect(), horizontal | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

RaisedCard::RaisedCard(QWidget *parent, const RaisedCardStyle &style)
    : QAbstractButton(parent)
    , _style(style)
{
    // Keyboard focus comes only by Tab, not by clicking.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RaisedCard::setColors(const QColor &fill, const QColor &pressedShade)
{
    _fill = fill;
    _shade = pressedShade;
    update();
}

int RaisedCard::shadowMargin() const
{
    // Sized for the pressed elevation in every state, so the card does not move when it is
    // pressed.
    return int(std::ceil(_style.pressedElevation));
}

QMargins RaisedCard::contentMargins() const
{
    const int margin = shadowMargin();
    const QMargins padding = _style.padding.toMargins();
    // With the default style this is 15 on each side plus 6 more at the bottom, so the bottom
    // margin is 21.
    return padding + QMargins(0, 0, 0, margin);
}

QRectF RaisedCard::cardRect() const
{
    // The card spans the widget's width, so it lines up with its neighbours; the
    // shadow falls into the margin below it.
    return QRectF(rect()).adjusted(0, 0, 0, -shadowMargin());
}

QSize RaisedCard::sizeHint() const
{
    // Size comes entirely from the content layout; with no layout the result is an invalid QSize.
    return layout() ? layout()->sizeHint() : QSize();
}

QSize RaisedCard::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize();
}

void RaisedCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintRaisedCard(painter, cardRect(), _style, _fill, isDown(), _shade);
}

void paintRaisedCard(QPainter &painter, const QRectF &card, const RaisedCardStyle &style, const QColor &fill,
                     bool pressed, const QColor &shade)
{
    // Saving and restoring keeps the render hint, pen and brush changes from reaching the caller's
    // painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal elevation = pressed ? style.pressedElevation : style.restElevation;

    // A soft shadow: a few outlines sinking below the card, fainter the lower.
    painter.setPen(Qt::NoPen);
    const int rings = 3;
    // The lowest outline is drawn first. At rest elevation 2, the drops are 2, 1.33 and 0.67; each
    // ring carries a third of the shadow alpha, so overlaps make the shadow darkest nearest the
    // card.
    for (int ring = rings; ring >= 1; --ring) {
        const qreal drop = elevation * ring / rings;
        QColor color = style.shadowColor;
        color.setAlphaF(color.alphaF() / rings);
        painter.setBrush(color);
        painter.drawRoundedRect(card.translated(0, drop), style.radius, style.radius);
    }

    // The fill covers the part of each outline under the card, so only the part below it shows.
    painter.setBrush(fill);
    painter.drawRoundedRect(card, style.radius, style.radius);
    if (pressed) {
        QColor overlay = shade;
        // The style's opacity replaces the shade colour's own alpha, e.g. 0.12.
        overlay.setAlphaF(style.pressedShade);
        painter.setBrush(overlay);
        painter.drawRoundedRect(card, style.radius, style.radius);
    }
    painter.restore();
}

CardSurface::CardSurface(QWidget *parent, const RaisedCardStyle &style)
    : QWidget(parent)
    , _style(style)
{
}

void CardSurface::setFill(const QColor &fill)
{
    _fill = fill;
    update();
}

QMargins CardSurface::contentMargins() const
{
    // Same margins as RaisedCard::contentMargins, so content on both card kinds lines up.
    return _style.padding.toMargins() + QMargins(0, 0, 0, int(std::ceil(_style.pressedElevation)));
}

void CardSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Reserves the pressed-elevation strip even though this card is never pressed, matching
    // RaisedCard's geometry.
    const QRectF card = QRectF(rect()).adjusted(0, 0, 0, -std::ceil(_style.pressedElevation));
    // Always drawn at rest, so the shade colour is never used.
    paintRaisedCard(painter, card, _style, _fill, false, QColor());
}

LinkIcon::LinkIcon(char32_t codePoint, qreal size, QWidget *parent)
    : QAbstractButton(parent)
    , _codePoint(codePoint)
    , _size(size)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LinkIcon::setColor(const QColor &color)
{
    _color = color;
    update();
}

QSize LinkIcon::sizeHint() const
{
    const int side = int(std::ceil(_size));
    return {side, side};
}

void LinkIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // No pressed look: the icon is drawn the same while it is held down.
    paintMaterialIcon(painter, QRectF(0, 0, _size, _size), _codePoint, _color);
}

void passPointerThrough(QWidget *widget)
{
    // Qt applies this attribute to the widget's children too.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace app
