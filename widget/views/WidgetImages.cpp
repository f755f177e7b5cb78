/*
 * Keeps a fixed table of vector outlines by name and rasterises each one at device pixel size into
 * a cached mask. For each draw it tints a copy of that mask with the caller's brush and paints the
 * result. The mask carries only coverage, so the brush, a colour or a gradient, decides every
 * colour inside the shape. Unknown names and empty rectangles draw nothing.
 */
#include "widget/views/WidgetImages.h"

#include <QCache>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace widget {

namespace {

// 24 x 24 outlines; only their shape counts, the fill comes from the caller.
const QHash<QString, QByteArray> &sources()
{
    // A function-local static, built on first use and shared by every later call.
    static const QHash<QString, QByteArray> svg = {
        {QStringLiteral("PowerOn"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#000" stroke-width="2.4" stroke-linecap="round"><path d="M12 2.8v8.4"/><path d="M6.6 5.9a8.2 8.2 0 1 0 10.8 0"/></svg>)"},
        {QStringLiteral("PowerOff"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#000" stroke-width="2.2" stroke-linecap="round"><path d="M12 3.2v7.4"/><path d="M7.1 6.3a7.6 7.6 0 1 0 9.8 0"/><path d="M3.5 3.5l17 17"/></svg>)"},
        {QStringLiteral("Reboot"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#000" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"><path d="M19.5 12a7.5 7.5 0 1 1-2.2-5.3"/><path d="M18.8 3.2v4.3h-4.3"/></svg>)"},
        {QStringLiteral("Sleep"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="#000" d="M14.2 2.6a9.6 9.6 0 1 0 7.2 13.2A7.9 7.9 0 0 1 14.2 2.6z"/></svg>)"},
        {QStringLiteral("Lock"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="none" stroke="#000" stroke-width="2.2" d="M7.5 10.5V7.8a4.5 4.5 0 0 1 9 0v2.7"/><rect x="4.5" y="10.5" width="15" height="11" rx="2.4" fill="#000"/></svg>)"},
        {QStringLiteral("Computer"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#000" stroke-width="2" stroke-linejoin="round" stroke-linecap="round"><rect x="2.8" y="4" width="18.4" height="12.4" rx="1.8"/><path d="M12 16.4v3.6M7.6 20.2h8.8"/></svg>)"},
    };
    return svg;
}

// The shape's coverage at one pixel size, cached: a widget draws the same few sizes.
QImage mask(const QString &name, const QSize &pixels)
{
    // Each entry is inserted at the default cost of one, so at most 64 masks are held; the least
    // recently used ones are dropped first.
    static QCache<QString, QImage> cache(64);
    // The key joins the name and the pixel size, e.g. "PowerOn@68x68" for a 34-point icon at ratio
    // 2, so each size gets its own raster.
    const QString key = QStringLiteral("%1@%2x%3").arg(name).arg(pixels.width()).arg(pixels.height());
    if (const QImage *cached = cache.object(key))
        return *cached;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(sources().value(name));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 24 by 24 viewBox is stretched over the whole image, whatever its aspect.
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    painter.end();
    // The cache owns this heap copy and deletes it on eviction.
    cache.insert(key, new QImage(image));
    return image;
}

} // namespace

bool WidgetImages::exists(const QString &name)
{
    return sources().contains(name);
}

void WidgetImages::draw(QPainter &painter, const QString &name, const QRectF &rect, const QBrush &fill)
{
    if (!exists(name) || rect.isEmpty())
        return;
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Rounds up to whole device pixels; e.g. a 34-point rect gives 68 by 68 at ratio 2 and 51 by
    // 51 at ratio 1.5.
    const QSize pixels(int(std::ceil(rect.width() * ratio)), int(std::ceil(rect.height() * ratio)));
    QImage tinted = mask(name, pixels);
    {
        QPainter tint(&tinted);
        // SourceIn keeps each pixel's coverage and takes its colour from the fill, so transparent
        // pixels stay transparent.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // The fill is given in the caller's coordinates; the image starts at rect's corner.
        tint.scale(ratio, ratio);
        tint.translate(-rect.topLeft());
        tint.fillRect(rect, fill);
    }
    // With the ratio set, drawImage places the image at rect's size in points rather than in
    // pixels.
    tinted.setDevicePixelRatio(ratio);
    painter.drawImage(rect.topLeft(), tinted);
}

} // namespace widget
