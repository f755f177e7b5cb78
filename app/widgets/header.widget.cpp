/*
 * Paints the curved header and places the wake button in it, following two cubits. ThemeCubit
 * supplies the two gradients; HeaderCubit supplies the height, and a changed rounded height
 * triggers relayout, button placement, repaint and the headerHeightChanged signal. The widget is
 * one band taller than that height, because the under-layer is drawn the same shape shifted down
 * by bandOffset.
 */
#include "widgets/header.widget.h"

#include "cubit/header_cubit/header_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "main/cubit-provider.h"
#include "platform/bloc/Bloc.h"
#include "widgets/app-fonts.h"
#include "widgets/wake-up-button.widget.h"

#include <QPainter>

#include <cmath>

namespace app {

namespace {

const QString title = QStringLiteral("Pelzu");

} // namespace

// With sideDrop 80 and h = 300, the sides end at 220 and the quadratic's control point at (w/2,
// 300) puts the curve's middle at 0.25*220 + 0.5*300 + 0.25*220 = 260, i.e. 40 above the bottom.
QPainterPath CurvedHeaderClipper::getClip(const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(0, h - sideDrop);
    path.quadTo(QPointF(w / 2, h), QPointF(w, h - sideDrop));
    path.lineTo(w, 0);
    path.closeSubpath();
    return path;
}

Header::Header(CubitProvider &cubits, platform::plugins::Analytics &analytics, QWidget *parent,
               const HeaderStyle &style)
    : QWidget(parent)
    , _style(style)
    , _button(new WakeUpButton(cubits, analytics, this))
{
    setFont(textFont(_style.titleSize));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    namespace bloc = platform::bloc;
    bloc::builder(cubits.get<ThemeCubit>(), this, [this](const ThemeState &state) {
        _primary = state.theme.primaryGradient;
        _secondary = state.theme.secondaryGradient;
        update();
    });
    // Heights are rounded to whole pixels and an unchanged result returns early, so repeated
    // states cause no relayout or signal.
    bloc::builder(cubits.get<HeaderCubit>(), this, [this](const HeaderState &state) {
        const int height = int(std::round(state.height));
        if (height == _height)
            return;
        _height = height;
        // sizeHint depends on _height, so the layout must be told it changed.
        updateGeometry();
        placeButton();
        update();
        Q_EMIT headerHeightChanged(_height);
    });
}

// Width 0 leaves the width to the Expanding horizontal policy; only the height is asked for.
QSize Header::sizeHint() const
{
    return {0, paintedHeight()};
}

void Header::resizeEvent(QResizeEvent *)
{
    placeButton();
}

void Header::placeButton()
{
    const QSize button = _button->sizeHint();
    // Centred within the header height, not the painted height, so the band below does not push
    // the button down.
    _button->setGeometry((width() - button.width()) / 2, (_height - button.height()) / 2, button.width(),
                         button.height());
}

void Header::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QSizeF box(width(), _height);
    painter.setPen(Qt::NoPen);

    // The under-layer, one band lower, shows below the main layer's curve.
    const QRectF under(QPointF(0, _style.bandOffset), box);
    painter.setBrush(_secondary.toLinearGradient(under));
    painter.drawPath(CurvedHeaderClipper::getClip(box).translated(under.topLeft()));

    const QRectF main(QPointF(0, 0), box);
    painter.setBrush(_primary.toLinearGradient(main));
    painter.drawPath(CurvedHeaderClipper::getClip(box));

    painter.setPen(_style.titleColor);
    painter.setFont(font());
    painter.drawText(QRectF(0, _style.titleTop, width(), _height - _style.titleTop),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, title);
}

} // namespace app
