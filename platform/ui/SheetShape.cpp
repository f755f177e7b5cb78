#include "platform/ui/SheetShape.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::ui {

QPainterPath roundedTopPath(const QRectF &rect, qreal radius)
{
    // Capped at half the width so the two corners do not overlap, and at the height because only
    // the top corners curve.
    const qreal r = std::min({radius, rect.width() / 2, rect.height()});
    QPainterPath path;
    path.moveTo(rect.left(), rect.bottom());
    path.lineTo(rect.left(), rect.top() + r);
    // Start angle 180 with a -90 sweep traces the top-left quarter clockwise, from its left side
    // up to its top.
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(rect.right() - r, rect.top());
    // From the top (90 degrees) clockwise down to the right side (0 degrees) of the top-right
    // quarter.
    path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(rect.right(), rect.bottom());
    path.closeSubpath();
    return path;
}

QRegion roundedTopRegion(const QSize &size, qreal radius)
{
    const int w = size.width();
    const int h = size.height();
    if (w <= 0 || h <= 0)
        return {};
    const qreal r = std::min({radius, qreal(w) / 2, qreal(h)});
    // Only the first ceil(r) rows can be cut by a corner; one rectangle covers the full width
    // below them.
    const int rows = int(std::ceil(r));
    QRegion region(0, rows, w, h - rows);
    for (int y = 0; y < rows && y < h; ++y) {
        // The row's top edge is the narrowest part of the curve.
        const qreal dy = r - y;
        // Inset of the circle at dy above the corner centre, taken at the row's top edge; ceil
        // keeps only pixels wholly inside. Example: r 40, y 10 gives dy 30, inset 40 - 26.46 =
        // 13.54, left 14.
        const qreal inset = r - std::sqrt(std::max<qreal>(0, r * r - dy * dy));
        const int left = int(std::ceil(inset));
        // Skips rows where the two insets meet, as at row 0 when the radius is half the width.
        if (w - 2 * left > 0)
            region += QRect(left, y, w - 2 * left, 1);
    }
    return region;
}

namespace {

qreal sigmaFor(qreal blurRadius)
{
    // Zero or negative blur gives sigma 0, which blurAlpha and extent treat as no blur. Example:
    // blur 8 gives sigma about 5.12.
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
}

// Separable Gaussian over the alpha channel of a premultiplied image.
void blurAlpha(QImage &image, qreal sigma)
{
    if (sigma <= 0)
        return;
    // The kernel spans three standard deviations each side: sigma 5.12 gives radius 16, so 33
    // taps.
    const int radius = int(std::ceil(3 * sigma));
    std::vector<qreal> kernel(size_t(2 * radius + 1));
    qreal sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[size_t(i + radius)] = std::exp(-(i * i) / (2 * sigma * sigma));
        sum += kernel[size_t(i + radius)];
    }
    // Normalised so the taps sum to 1 and a flat area keeps its alpha.
    for (qreal &k : kernel)
        k /= sum;
    const int w = image.width();
    const int h = image.height();
    // Alpha is held in floating point so the horizontal pass is not rounded before the vertical
    // one.
    std::vector<qreal> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = qAlpha(line[x]);
    }
    std::vector<qreal> pass(alpha.size());
    // Reads are clamped to the image, so pixels beyond an edge repeat the border value.
    auto sample = [&](const std::vector<qreal> &from, int x, int y) {
        return from[size_t(std::clamp(y, 0, h - 1)) * size_t(w) + size_t(std::clamp(x, 0, w - 1))];
    };
    // Horizontal pass into `pass`, then a vertical pass back into the image, each costing 2 *
    // radius + 1 taps per pixel.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            qreal value = 0;
            for (int i = -radius; i <= radius; ++i)
                value += kernel[size_t(i + radius)] * sample(alpha, x + i, y);
            pass[size_t(y) * size_t(w) + size_t(x)] = value;
        }
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            qreal value = 0;
            for (int i = -radius; i <= radius; ++i)
                value += kernel[size_t(i + radius)] * sample(pass, x, y + i);
            const int a = std::clamp(int(std::lround(value)), 0, 255);
            // Only alpha is kept, written as premultiplied black; paint tints it afterwards.
            line[x] = qRgba(0, 0, 0, a);
        }
    }
}

} // namespace

qreal SheetShadow::extent(qreal blurRadius)
{
    // The shadow reaches as far as the blur kernel's half-width: blur 8 gives ceil(15.36) = 16.
    return std::ceil(3 * sigmaFor(blurRadius));
}

void SheetShadow::paint(QPainter &painter, const QRectF &sheet, qreal radius, const QColor &color, qreal blurRadius)
{
    if (color.alpha() == 0 || sheet.isEmpty())
        return;
    // Renders the cache at the device's pixel ratio, falling back to 1 when the painter has no
    // device.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal pad = extent(blurRadius);
    // Same capping as roundedTopPath, so the cached corners match the sheet's own outline.
    const qreal r = std::min({radius, sheet.width() / 2, sheet.height()});
    // A sheet just wide enough for both corners and one plain column, tall
    // enough for the corners and one plain row.
    const qreal coreW = 2 * r + 4;
    // With radius 40 and blur 8, pad is 16, so the core is 84 by 58 and the image is 116 by 90
    // logical pixels.
    const qreal coreH = r + 2 + pad;
    // Rebuilt only when a parameter changes; moving or resizing the sheet reuses the image.
    if (_image.isNull() || _radius != r || _blur != blurRadius || _ratio != ratio || _color != color) {
        const QSize size(int(std::ceil((coreW + 2 * pad) * ratio)), int(std::ceil((coreH + 2 * pad) * ratio)));
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage's pixels are uninitialised, so it is cleared before drawing.
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(ratio, ratio);
            // The shape runs on below the image, so its lower rows stay plain.
            p.fillPath(roundedTopPath(QRectF(pad, pad, coreW, coreH + pad + 1), r), Qt::black);
        }
        // Sigma is scaled by the ratio because the blur runs on device pixels.
        blurAlpha(image, sigmaFor(blurRadius) * ratio);
        {
            QPainter p(&image);
            // SourceIn keeps the blurred alpha as a mask, fills it with the colour and multiplies
            // in the colour's own alpha.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), color);
        }
        image.setDevicePixelRatio(ratio);
        _image = image;
        _radius = r;
        _blur = blurRadius;
        _ratio = ratio;
        _color = color;
    }

    // Nine slices (the middle one is covered by the sheet and skipped); the
    // straight parts are stretched from a plain column or row of the image.
    const qreal cornerW = pad + r + 1;
    const qreal cornerH = pad + r + 1;
    // The shadow grows past the left, top and right edges only; the bottom is the sheet's own, so
    // there are no bottom slices.
    const QRectF outer = sheet.adjusted(-pad, -pad, pad, 0);
    const qreal midW = outer.width() - 2 * cornerW;
    const qreal midH = outer.height() - cornerH;
    // drawImage reads source rectangles in the image's own pixels, so logical coordinates are
    // multiplied by the ratio.
    auto source = [&](qreal x, qreal y, qreal w, qreal h) {
        return QRectF(x * ratio, y * ratio, w * ratio, h * ratio);
    };
    const qreal imageW = coreW + 2 * pad;
    // top-left, top, top-right
    painter.drawImage(QRectF(outer.left(), outer.top(), cornerW, cornerH), _image, source(0, 0, cornerW, cornerH));
    // Skipped when the sheet is too narrow to have a straight top between its corners.
    if (midW > 0)
        painter.drawImage(QRectF(outer.left() + cornerW, outer.top(), midW, cornerH), _image,
                          source(cornerW, 0, imageW - 2 * cornerW, cornerH));
    painter.drawImage(QRectF(outer.right() - cornerW, outer.top(), cornerW, cornerH), _image,
                      source(imageW - cornerW, 0, cornerW, cornerH));
    if (midH > 0) {
        // left and right edges, below the corners, beside the sheet only
        painter.drawImage(QRectF(outer.left(), outer.top() + cornerH, pad, midH), _image, source(0, cornerH, pad, 1));
        painter.drawImage(QRectF(outer.right() - pad, outer.top() + cornerH, pad, midH), _image,
                          source(imageW - pad, cornerH, pad, 1));
    }
}

} // namespace platform::ui
