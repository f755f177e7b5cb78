#pragma once

#include <QObject>
#include <QPainter>
#include <QRectF>
#include <QVariantAnimation>

namespace widget {

// Shows a button's label scaled about its centre: 0.95 while pressed, 1
// otherwise, moving with a short spring-like curve whenever that changes.
class PressableButtonStyle final : public QObject
{
    Q_OBJECT

public:
    static constexpr qreal pressedScale = 0.95;
    // The spring's response; its slight overshoot stands in for the damping of 0.8.
    static constexpr int durationMs = 300;

    explicit PressableButtonStyle(QObject *parent = nullptr);

    bool isPressed() const { return _pressed; }
    void setPressed(bool pressed);
    // The current scale, for paint code.
    qreal scale() const;

    // Paints `paint` scaled by `scale` about the centre of `rect`.
    template <typename Paint> static void paintScaled(QPainter &painter, const QRectF &rect, qreal scale, Paint &&paint)
    {
        painter.save();
        painter.translate(rect.center());
        painter.scale(scale, scale);
        painter.translate(-rect.center());
        paint();
        painter.restore();
    }

Q_SIGNALS:
    void scaleChanged();

private:
    bool _pressed = false;
    QVariantAnimation _animation;
};

} // namespace widget
