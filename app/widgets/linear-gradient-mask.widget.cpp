#include "widgets/linear-gradient-mask.widget.h"

#include <QChildEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QVBoxLayout>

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

// Premultiplied pixels multiply channel by channel, alpha included.
void multiply(QImage &target, const QImage &gradient)
{
    for (int y = 0; y < target.height(); ++y) {
        auto *out = reinterpret_cast<QRgb *>(target.scanLine(y));
        const auto *in = reinterpret_cast<const QRgb *>(gradient.constScanLine(y));
        for (int x = 0; x < target.width(); ++x) {
            const auto mul = [](int a, int b) { return (a * b + 127) / 255; };
            const QRgb s = out[x];
            const QRgb g = in[x];
            out[x] = qRgba(mul(qRed(s), qRed(g)), mul(qGreen(s), qGreen(g)), mul(qBlue(s), qBlue(g)),
                           mul(qAlpha(s), qAlpha(g)));
        }
    }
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
    QImage gradient(result.size(), QImage::Format_ARGB32_Premultiplied);
    gradient.setDevicePixelRatio(result.devicePixelRatio());
    fillGradient(gradient, colors);
    multiply(result, gradient);
    return result;
}

const QImage &LinearGradientMask::gradientImage(const QSize &pixelSize, qreal ratio)
{
    if (_gradient.size() != pixelSize || _gradient.devicePixelRatio() != ratio || _gradientColors != _colors) {
        _gradient = QImage(pixelSize, QImage::Format_ARGB32_Premultiplied);
        _gradient.setDevicePixelRatio(ratio);
        fillGradient(_gradient, _colors);
        _gradientColors = _colors;
    }
    return _gradient;
}

void LinearGradientMask::paintEvent(QPaintEvent *)
{
    if (!_child || _child->isHidden() || _child->size().isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    QImage image(_child->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        const QScopedValueRollback rendering(_renderingChild, true);
        _child->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    multiply(image, gradientImage(image.size(), ratio));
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
