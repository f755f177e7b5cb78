#pragma once

#include <QColor>
#include <QWidget>

#include <chrono>

class QVariantAnimation;

namespace app {

struct CircularProgressStyle
{
    qreal diameter;
    qreal strokeWidth;
    std::chrono::milliseconds turn; // one full turn of the arc
};

namespace styles {
inline const CircularProgressStyle circularProgress{
    .diameter = 36, .strokeWidth = 4, .turn = std::chrono::milliseconds(1333)};
}

// An indeterminate circular progress indicator: an arc that turns and breathes
// for as long as the widget is shown.
class CircularProgress final : public QWidget
{
    Q_OBJECT

public:
    explicit CircularProgress(const QColor &color, QWidget *parent = nullptr,
                              const CircularProgressStyle &style = styles::circularProgress);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor _color;
    CircularProgressStyle _style;
    QVariantAnimation *_spin;
};

} // namespace app
