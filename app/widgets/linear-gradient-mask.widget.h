#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace app {

// Paints its child through a gradient of `colors` running from the child's
// top-left to its bottom-right corner, multiplying colour and alpha: a white
// glyph takes the gradient's colours exactly and transparent parts stay
// transparent. The child keeps its own events, animations and layout; only
// its painting goes through the mask.
class LinearGradientMask final : public QWidget
{
    Q_OBJECT

public:
    LinearGradientMask(QWidget *child, QList<QColor> colors, QWidget *parent = nullptr);

    QWidget *child() const { return _child; }
    const QList<QColor> &colors() const { return _colors; }
    void setColors(QList<QColor> colors);

    // `source` multiplied by the gradient over its own rectangle (logical pixels).
    static QImage masked(const QImage &source, const QList<QColor> &colors);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *object);
    void applyGradient(QImage &image);

    QPointer<QWidget> _child;
    QList<QColor> _colors;
    bool _renderingChild = false;
    // Cached for their size, ratio and colours: the gradient at full opacity, and its own
    // alpha when a colour is translucent.
    QImage _gradient;
    std::optional<QImage> _gradientAlpha;
    QList<QColor> _gradientColors;
};

} // namespace app
