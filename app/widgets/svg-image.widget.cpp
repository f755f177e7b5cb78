/*
 * Shows an SVG resource centred in the widget, scaled to fit without distortion and never above
 * its natural size. natural gives that size: the renderer's default size, or the given width with
 * the height following the default proportions. The size hints and heightForWidth come from it.
 * Painting renders into a pixmap at device pixel resolution and reuses it until the size or the
 * pixel ratio changes.
 */
#include "widgets/svg-image.widget.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace app {

SvgImage::SvgImage(const QString &resource, std::optional<qreal> width, QWidget *parent)
    : QWidget(parent)
    , _renderer(resource)
    , _width(width)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSizeF SvgImage::natural() const
{
    const QSizeF box = _renderer.defaultSize();
    // A resource that failed to load or has no size gives 0×0, so every derived size and the
    // painting are empty.
    if (box.isEmpty())
        return QSizeF(0, 0);
    if (!_width)
        return box;
    // Example: a default size of 200×100 with width 50 gives 50×25.
    return QSizeF(*_width, *_width * box.height() / box.width());
}

void SvgImage::setFlexibleHeight(bool flexible)
{
    _flexible = flexible;
    updateGeometry();
}

QSize SvgImage::sizeHint() const
{
    const QSize size = natural().toSize();
    // Until a layout has given it a width, the natural size.
    if (!_flexible || !testAttribute(Qt::WA_Resized))
        return size;
    // In flexible mode the height for the current width is handed over as a plain preferred height
    // while hasHeightForWidth is false, so the layout may give less.
    return QSize(size.width(), heightForWidth(width()));
}

void SvgImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A flexible picture's preferred height follows its width.
    if (_flexible && event->size().width() != event->oldSize().width())
        updateGeometry();
}

int SvgImage::heightForWidth(int width) const
{
    const QSizeF size = natural();
    if (size.isEmpty())
        return 0;
    // The width is capped at the natural width because the picture never grows: natural 200×100
    // asks 100 at width 300 and 50 at width 100.
    return int(std::ceil(std::min<qreal>(width, size.width()) * size.height() / size.width()));
}

QRectF SvgImage::pictureRect() const
{
    const QSizeF size = natural();
    if (size.isEmpty() || width() <= 0 || height() <= 0)
        return {};
    // The 1.0 cap keeps the picture from being enlarged. The smaller ratio fits both sides, and
    // the rest of the box is split evenly around it.
    const qreal scale = std::min({qreal(width()) / size.width(), qreal(height()) / size.height(), 1.0});
    const QSizeF shown = size * scale;
    return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void SvgImage::paintEvent(QPaintEvent *)
{
    const QRectF target = pictureRect();
    if (target.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (target.size() * ratio).toSize();
    // Rebuilt only when the pixel size or the ratio changes, for instance after a resize or a move
    // to a screen with a different scale.
    if (_cache.size() != pixels || _cache.devicePixelRatio() != ratio) {
        QPixmap rendered(pixels);
        rendered.fill(Qt::transparent);
        {
            QPainter painter(&rendered);
            painter.setRenderHint(QPainter::Antialiasing);
            // Rendered at device pixels and then tagged with the ratio, so drawPixmap draws it at
            // logical size with full sharpness.
            _renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        }
        rendered.setDevicePixelRatio(ratio);
        _cache = rendered;
    }
    QPainter painter(this);
    painter.drawPixmap(target.topLeft(), _cache);
}

} // namespace app
