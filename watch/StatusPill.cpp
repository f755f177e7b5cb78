/*
 * Draws a capsule-shaped awake or asleep badge: a checkmark or cross followed by its word from
 * WatchTexts, in green or coral ink on a faint fill of a matching colour. The size hint depends on
 * the current word, so a change of state updates the geometry as well as repainting.
 */
#include "watch/StatusPill.h"

#include "watch/WatchImages.h"
#include "watch/WatchPalette.h"
#include "watch/WatchStyle.h"

#include <QFontMetricsF>
#include <QPainter>

namespace watch {

namespace {
// All in watch points, converted by WatchStyle::px; at scale 1.5 the symbol is 13.5 pixels.
constexpr qreal symbolPoints = 9;
constexpr qreal textPoints = 12;
constexpr qreal spacing = 3;
constexpr qreal paddingX = 8;
constexpr qreal paddingY = 3;
} // namespace

StatusPill::StatusPill(const WatchTexts &texts, bool isAwake, QWidget *parent)
    : QWidget(parent)
    , _texts(texts)
    , _isAwake(isAwake)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void StatusPill::setAwake(bool isAwake)
{
    if (_isAwake == isAwake)
        return;
    _isAwake = isAwake;
    // The two words differ in width, so the layout must ask for a new size hint.
    updateGeometry();
    update();
}

QString StatusPill::label() const
{
    return _texts.text(_isAwake ? u"awake" : u"asleep");
}

QSize StatusPill::sizeHint() const
{
    const QFontMetricsF metrics(WatchStyle::font(textPoints, QFont::Medium));
    // The fixed part is px(8 * 2 + 9 + 3), which is 42 pixels, plus the advance of the word.
    const qreal width = WatchStyle::px(paddingX * 2 + symbolPoints + spacing) + metrics.horizontalAdvance(label());
    // The taller of a text line and the 13.5 pixel symbol, plus 9 pixels of padding.
    const qreal height = std::max(metrics.height(), WatchStyle::px(symbolPoints)) + WatchStyle::px(paddingY * 2);
    // toSize rounds to the nearest pixel, so a width of 80.4 would become 80 and clip the word;
    // the extra pixel prevents that.
    return QSizeF(width, height).toSize() + QSize(1, 0);
}

void StatusPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = _isAwake ? WatchPalette::awakeGreen() : WatchPalette::errorCoral();
    const QColor fill = _isAwake ? WatchPalette::withOpacity(WatchPalette::awakeGreen(), 0.15)
                                 : WatchPalette::withOpacity(WatchPalette::alertRed(), 0.12);
    const QRectF capsule = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // A radius of half the height makes both ends full semicircles.
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);

    const qreal symbol = WatchStyle::px(symbolPoints);
    const QRectF symbolRect(WatchStyle::px(paddingX), (capsule.height() - symbol) / 2, symbol, symbol);
    WatchImages::paint(painter, _isAwake ? u"checkmark" : u"xmark", symbolRect, ink);

    painter.setPen(ink);
    painter.setFont(WatchStyle::font(textPoints, QFont::Medium));
    const QRectF textRect =
        capsule.adjusted(symbolRect.right() + WatchStyle::px(spacing), 0, -WatchStyle::px(paddingX), 0);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(label(), Qt::ElideRight, int(textRect.width())));
}

} // namespace watch
