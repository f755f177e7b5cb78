#include "widgets/linear-gradient-mask.widget.h"

#include <QChildEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace app {

namespace {

QLinearGradient gradientOver(const QRectF &area, const QList<QColor> &colors)
{
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setSpread(QGradient::ReflectSpread);
    const qsizetype last = colors.size() - 1;
    for (qsizetype i = 0; i <= last; ++i)
        gradient.setColorAt(last == 0 ? 0.0 : qreal(i) / qreal(last), colors[i]);
    return gradient;
}

void fillGradient(QImage &image, const QList<QColor> &colors)
{
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QRectF area(QPointF(0, 0), image.deviceIndependentSize());
    if (colors.isEmpty())
        return;
    painter.fillRect(area, QBrush(gradientOver(area, colors)));
}

bool isOpaque(const QList<QColor> &colors)
{
    return std::all_of(colors.begin(), colors.end(), [](const QColor &color) { return color.alpha() == 255; });
}

// The gradient's colours at full opacity: what the colours are multiplied with.
QImage opaqueGradient(const QSize &pixelSize, qreal ratio, QList<QColor> colors)
{
    for (QColor &color : colors)
        color.setAlpha(255);
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    fillGradient(image, colors);
    return image;
}

// Multiplies `target` (premultiplied) by the gradient with the painter's composition modes, so
// that colour and alpha are each the product of the two. Multiply with the opaque gradient
// leaves the product where the target is opaque, DestinationIn with the target's own copy puts
// its alpha back (exact for white content, as at opaque and transparent pixels), and a
// translucent gradient (`alpha`, of one size with the target) adds its alpha last.
void multiply(QImage &target, const QImage &opaque, const QImage *alpha)
{
    const QImage source = target; // shared until the painter writes
    QPainter painter(&target);
    const QPointF origin(0, 0);
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.drawImage(origin, opaque);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(origin, source);
    if (alpha)
        painter.drawImage(origin, *alpha);
}

} // namespace

LinearGradientMask::LinearGradientMask(QWidget *child, QList<QColor> colors, QWidget *parent)
    : QWidget(parent)
    , _child(child)
    , _colors(std::move(colors))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (_child) {
        layout->addWidget(_child);
        watch(_child);
    }
}

void LinearGradientMask::setColors(QList<QColor> colors)
{
    if (colors == _colors)
        return;
    _colors = std::move(colors);
    update();
}

QSize LinearGradientMask::sizeHint() const
{
    return _child ? _child->sizeHint() : QSize();
}

QSize LinearGradientMask::minimumSizeHint() const
{
    return _child ? _child->minimumSizeHint() : QSize();
}

QImage LinearGradientMask::masked(const QImage &source, const QList<QColor> &colors)
{
    QImage result = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (colors.isEmpty()) {
        result.fill(Qt::transparent);
        return result;
    }
    const qreal ratio = result.devicePixelRatio();
    std::optional<QImage> alpha;
    if (!isOpaque(colors)) {
        alpha.emplace(result.size(), QImage::Format_ARGB32_Premultiplied);
        alpha->setDevicePixelRatio(ratio);
        fillGradient(*alpha, colors);
    }
    multiply(result, opaqueGradient(result.size(), ratio, colors), alpha ? &*alpha : nullptr);
    return result;
}

void LinearGradientMask::applyGradient(QImage &image)
{
    const QSize pixelSize = image.size();
    const qreal ratio = image.devicePixelRatio();
    if (_gradient.size() != pixelSize || _gradient.devicePixelRatio() != ratio || _gradientColors != _colors) {
        _gradient = opaqueGradient(pixelSize, ratio, _colors);
        _gradientAlpha.reset();
        if (!isOpaque(_colors)) {
            _gradientAlpha.emplace(pixelSize, QImage::Format_ARGB32_Premultiplied);
            _gradientAlpha->setDevicePixelRatio(ratio);
            fillGradient(*_gradientAlpha, _colors);
        }
        _gradientColors = _colors;
    }
    multiply(image, _gradient, _gradientAlpha ? &*_gradientAlpha : nullptr);
}

void LinearGradientMask::paintEvent(QPaintEvent *)
{
    // Without colours the product is transparent: nothing to paint.
    if (!_child || _child->isHidden() || _child->size().isEmpty() || _colors.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    QImage image(_child->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        const QScopedValueRollback rendering(_renderingChild, true);
        _child->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    applyGradient(image);
    QPainter painter(this);
    painter.drawImage(_child->geometry().topLeft(), image);
}

bool LinearGradientMask::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint:
        // The child and its descendants appear only through paintEvent(). They paint no
        // background of their own, so whenever they are repainted the mask beneath is too.
        if (!_renderingChild)
            return true;
        break;
    case QEvent::ChildAdded:
        watch(static_cast<QChildEvent *>(event)->child());
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void LinearGradientMask::watch(QObject *object)
{
    if (!object->isWidgetType())
        return;
    auto *widget = static_cast<QWidget *>(object);
    widget->setAutoFillBackground(false);
    widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
    widget->installEventFilter(this);
    for (QObject *child : object->children())
        watch(child);
}

} // namespace app
