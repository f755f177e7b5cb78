#pragma once

#include "constants/app-theme.h"

#include <QAbstractButton>
#include <QColor>

namespace app {

// Sizes of the forms' raised, pill-shaped gradient button ("Add", "Save").
struct GradientButtonStyle
{
    qreal cornerRadius;
    QSize minimumSize;
    qreal labelPixelSize;
    int labelPadding; // on each side of a label wider than the minimum
    QColor labelColor;
    QColor pressedOverlay;
    QColor shadowColor;
    qreal shadowOffset; // downwards, the button's resting elevation
};

namespace styles {
inline const GradientButtonStyle gradientButton{
    .cornerRadius = 50,
    .minimumSize = QSize(88, 47),
    .labelPixelSize = 14,
    .labelPadding = 16,
    .labelColor = QColor(0xFFFFFFFF),
    .pressedOverlay = QColor(255, 255, 255, 0x3D),
    .shadowColor = QColor(0, 0, 0, 0x33),
    .shadowOffset = 2,
};
} // namespace styles

// A raised button whose whole face is a gradient (the brand gradient unless
// told otherwise), with its label centred in white. The look does not follow
// the theme.
class GradientButton final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit GradientButton(const QString &label, QWidget *parent = nullptr,
                            const GradientButtonStyle &style = styles::gradientButton);

    // Another face (a solid colour is a gradient of one colour twice) and label colour.
    void setGradient(const AppGradient &gradient);
    void setLabelColor(const QColor &color);
    const AppGradient &gradient() const { return _gradient; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GradientButtonStyle _style;
    AppGradient _gradient;
};

} // namespace app
