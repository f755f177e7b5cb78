/*
 * Paints a raised pill button whose face is a linear gradient with a centred one-line label. The
 * widget is taller than its face by the shadow offset; the shadow is filled first, then the
 * gradient face, then a light overlay while pressed, then the text.
 */
#include "widgets/gradient-button.widget.h"

#include "widgets/app-fonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace app {

GradientButton::GradientButton(const QString &label, QWidget *parent, const GradientButtonStyle &style)
    : QAbstractButton(parent)
    , _style(style)
    , _gradient(brandGradient())
{
    setText(label);
    setFont(textFont(style.labelPixelSize, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void GradientButton::setGradient(const AppGradient &gradient)
{
    _gradient = gradient;
    update();
}

void GradientButton::setLabelColor(const QColor &color)
{
    _style.labelColor = color;
    update();
}

// A 40-wide label gives 40 + 32 = 72, raised to the minimum 88; the height is 47 plus 2 for the
// shadow, 49.
QSize GradientButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(text()) + 2 * _style.labelPadding;
    // Room under the face for the resting shadow.
    const int shadow = int(std::ceil(_style.shadowOffset));
    return QSize(std::max(width, _style.minimumSize.width()), _style.minimumSize.height() + shadow);
}

void GradientButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bottom strip, ceil of the shadow offset, is left for the shadow, so the face never
    // covers it.
    const QRectF face(0, 0, width(), height() - std::ceil(_style.shadowOffset));
    // Capping at half the face height turns the style's radius of 50 into 23.5 on a 47-high face,
    // giving true round ends.
    const qreal radius = std::min(_style.cornerRadius, face.height() / 2);

    QPainterPath outline;
    outline.addRoundedRect(face, radius, radius);
    // Filled before the face and shifted down, so only the lower sliver of the shadow stays
    // visible.
    painter.fillPath(outline.translated(0, _style.shadowOffset), _style.shadowColor);
    painter.fillPath(outline, QBrush(_gradient.toLinearGradient(face)));
    if (isDown())
        painter.fillPath(outline, _style.pressedOverlay);

    painter.setPen(_style.labelColor);
    painter.setFont(font());
    painter.drawText(face, Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace app
