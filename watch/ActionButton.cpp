/*
 * Paints the wake ring and the power tiles on a shared button base that holds an action, its
 * progress state and a looping animation. setState runs the animation only while the state is
 * sending and stops it for any other state. Each animation step repaints the widget, and both
 * paint methods pass the animation's current value to ActionStateIcon::paint as the spinner's
 * phase. The ring draws its icon in a fixed square. The tile centres its icon and title as one
 * block and shrinks the title to its width before eliding it.
 */
#include "watch/ActionButton.h"

#include "watch/ActionStateIcon.h"
#include "watch/WatchPalette.h"
#include "watch/WatchStyle.h"

#include <QFontMetricsF>
#include <QPainter>

namespace watch {

ActionButton::ActionButton(const WatchTexts &texts, DeviceAction action, QWidget *parent)
    : QAbstractButton(parent)
    , _texts(texts)
    , _action(action)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The accessible name is the title looked up through titleKey, read once here and not updated
    // later.
    setAccessibleName(texts.text(titleKey(action)));
    // From 0 to 1 over 1000 ms with a loop count of -1, so spinnerTurn repeats one full turn each
    // second until stopped.
    _spinner.setStartValue(0.0);
    _spinner.setEndValue(1.0);
    _spinner.setDuration(1000);
    _spinner.setLoopCount(-1);
    // A step only schedules a repaint; paintEvent reads the value back through spinnerTurn.
    connect(&_spinner, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ActionButton::setState(ActionState state)
{
    // Returning early on an unchanged state keeps a repeated sending from restarting the spinner
    // at zero.
    if (_state == state)
        return;
    _state = state;
    if (state == ActionState::sending)
        _spinner.start();
    else
        _spinner.stop();
    update();
}

WakeRingButton::WakeRingButton(const WatchTexts &texts, QWidget *parent)
    : ActionButton(texts, DeviceAction::wake, parent)
{
    // Fixing the size to the hint keeps layouts from stretching the ring into an ellipse.
    setFixedSize(sizeHint());
}

QSize WakeRingButton::sizeHint() const
{
    const int edge = qRound(WatchStyle::px(diameter));
    return {edge, edge};
}

void WakeRingButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Built from the diameter rather than rect(), which matches only because the size is fixed in
    // the constructor.
    const QRectF square(0, 0, WatchStyle::px(diameter), WatchStyle::px(diameter));
    painter.setPen(Qt::NoPen);
    painter.setBrush(WatchPalette::surface());
    painter.drawEllipse(square);
    // The outline lies inside the square.
    const qreal ring = WatchStyle::px(ringWidth);
    painter.setPen(QPen(WatchPalette::outline(), ring));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so insetting by half its width keeps the whole stroke inside
    // the square: a 7-pixel pen is inset 3.5 pixels on each side.
    painter.drawEllipse(square.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));

    const qreal icon = WatchStyle::px(iconSize);
    const QRectF iconRect(square.center().x() - icon / 2, square.center().y() - icon / 2, icon, icon);
    ActionStateIcon::paint(painter, iconRect, state(), imageName(action()), WatchPalette::accentGradient(iconRect),
                           spinnerTurn());
}

ActionTile::ActionTile(const WatchTexts &texts, DeviceAction action, QWidget *parent)
    : ActionButton(texts, action, parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ActionTile::sizeHint() const
{
    return {qRound(WatchStyle::px(60)), qRound(WatchStyle::px(minimumHeight))};
}

QSize ActionTile::minimumSizeHint() const
{
    // The 10-point minimum lets a narrow grid squeeze the tile, with the title shrinking and then
    // eliding.
    return {qRound(WatchStyle::px(10)), qRound(WatchStyle::px(minimumHeight))};
}

qreal ActionTile::titlePixelSize() const
{
    const QString title = texts().text(titleKey(action()));
    const QFont font = WatchStyle::font(titlePoints, QFont::Light);
    const qreal available = width() - WatchStyle::px(8);
    const qreal natural = QFontMetricsF(font).horizontalAdvance(title);
    // With natural 100 and available 80 the scale is 0.8; with available 50 it would be 0.5, so it
    // is held at 0.7 and paintEvent elides the rest. The natural > 0 test keeps an empty title
    // from dividing by zero.
    const qreal scale = natural > available && natural > 0 ? std::max(smallestTitleScale, available / natural) : 1.0;
    return font.pixelSize() * scale;
}

void ActionTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(WatchPalette::surface());
    painter.drawRoundedRect(tile, WatchStyle::px(radius), WatchStyle::px(radius));

    QFont font = WatchStyle::font(titlePoints, QFont::Light);
    // Rounded and held at 1 or more, because a font's pixel size must be positive.
    font.setPixelSize(std::max(1, qRound(titlePixelSize())));
    const QFontMetricsF metrics(font);
    const qreal icon = WatchStyle::px(iconSize);
    const qreal gap = WatchStyle::px(4);
    // The icon, the gap and one title line are centred vertically together as a single block.
    const qreal top = (tile.height() - (icon + gap + metrics.height())) / 2;
    const QRectF iconRect(tile.center().x() - icon / 2, top, icon, icon);
    ActionStateIcon::paint(painter, iconRect, state(), imageName(action()), WatchPalette::primaryText(), spinnerTurn());

    painter.setFont(font);
    painter.setPen(WatchPalette::primaryText());
    // Inset 4 points on each side, the same 8 points that titlePixelSize subtracts from the width.
    const QRectF textRect(WatchStyle::px(4), iconRect.bottom() + gap, tile.width() - WatchStyle::px(8),
                          metrics.height());
    const QString title = texts().text(titleKey(action()));
    // Elision handles titles that still overflow at the smallest scale.
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop,
                     metrics.elidedText(title, Qt::ElideRight, textRect.width()));
}

} // namespace watch
