/*
 * Paints a flat text button in one colour. Its size hint is the text's advance and the font height
 * grown by the padding. While pressed, the whole rect is filled with that colour at low opacity,
 * and the label is drawn centred inside the padding.
 */
#include "widgets/text-button.widget.h"

#include "widgets/app-fonts.h"

#include <QFontMetrics>
#include <QPainter>

namespace app {

namespace {
// The pressed button's tint: its own colour, faintly.
constexpr qreal pressedOpacity = 0.12;
} // namespace

TextButton::TextButton(const QString &label, const QColor &color, qreal pixelSize, const QMargins &padding,
                       QWidget *parent)
    : QAbstractButton(parent)
    , _color(color)
    , _padding(padding)
{
    setText(label);
    setFont(textFont(pixelSize));
    setCursor(Qt::PointingHandCursor);
    // NoFocus means a click leaves keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void TextButton::setColor(const QColor &color)
{
    _color = color;
    update();
}

QSize TextButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Example: text 60 wide, font 16 high and padding 8 on every side give 76×32.
    return QSize(metrics.horizontalAdvance(text()), metrics.height()).grownBy(_padding);
}

void TextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (isDown()) {
        QColor tint = _color;
        // The tint uses the button's own colour at 0.12 alpha, so it follows setColor.
        tint.setAlphaF(float(pressedOpacity));
        painter.fillRect(rect(), tint);
    }
    painter.setPen(_color);
    painter.setFont(font());
    painter.drawText(rect().marginsRemoved(_padding), Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace app
