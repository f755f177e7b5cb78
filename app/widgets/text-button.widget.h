#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMargins>

namespace app {

// A flat button without fill that shows its label centred in one colour.
class TextButton final : public QAbstractButton
{
    Q_OBJECT

public:
    TextButton(const QString &label, const QColor &color, qreal pixelSize, const QMargins &padding,
               QWidget *parent = nullptr);

    // Follows a theme change.
    void setColor(const QColor &color);
    const QColor &color() const { return _color; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _color;
    QMargins _padding;
};

} // namespace app
