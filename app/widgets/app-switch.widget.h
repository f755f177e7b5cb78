#pragma once

#include "constants/app-colors.h"
#include "widgets/animated-value.helper.h"

#include <QAbstractButton>
#include <QColor>

#include <chrono>

namespace app {

// Colours and sizes of an on/off switch.
struct AppSwitchStyle
{
    QColor thumbOn;
    QColor trackOn;
    QColor thumbOff;
    QColor trackOff;
    QSizeF track;
    qreal thumbDiameter;
    QSize tapTarget;
    std::chrono::milliseconds duration;
    QColor thumbShadow;
};

namespace styles {
// The consent switch: brand blue when on, grey when off.
inline const AppSwitchStyle consentSwitch{
    .thumbOn = QColor(colors::brandBlue),
    .trackOn = QColor(0xFF90D4F2),
    .thumbOff = QColor(0xFFFFFFFF),
    .trackOff = QColor(0xFF818181),
    .track = QSizeF(34, 14),
    .thumbDiameter = 20,
    .tapTarget = QSize(59, 48),
    .duration = std::chrono::milliseconds(200),
    .thumbShadow = QColor(0, 0, 0, 0x42),
};
} // namespace styles

// A Material-style switch: a pill track with a round thumb that slides to the
// right when on. A tap toggles it and reports `toggled`; setChecked from code
// moves it as well.
class AppSwitch final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit AppSwitch(QWidget *parent = nullptr, const AppSwitchStyle &style = styles::consentSwitch);

    // Moves the thumb without reporting a toggle.
    void setOn(bool on, Motion motion);

    QRectF trackRect() const;
    QRectF thumbRect() const;
    // The colours painted now.
    QColor thumbColor() const;
    QColor trackColor() const;

    QSize sizeHint() const override { return _style.tapTarget; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppSwitchStyle _style;
    AnimatedValue *_position; // 0 off, 1 on
};

} // namespace app
