#pragma once

#include <QPixmap>
#include <QSvgRenderer>
#include <QWidget>

#include <optional>

namespace app {

// A vector picture scaled to fit its box, keeping its proportions and staying
// sharp at any scale. With a width it asks for that width; without one, for
// its natural size, and it may shrink when space is short.
class SvgImage final : public QWidget
{
    Q_OBJECT

public:
    explicit SvgImage(const QString &resource, std::optional<qreal> width = std::nullopt, QWidget *parent = nullptr);

    bool isValid() const { return _renderer.isValid(); }

    // In a flexible slot the picture asks for the height it needs at the width
    // it has, but as an ordinary preferred height: a short column shrinks the
    // picture before its other parts (whose heights follow their widths), and
    // the picture scales down to fit. Off, it keeps its height for its width.
    void setFlexibleHeight(bool flexible);
    // Where the picture lands inside the widget.
    QRectF pictureRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    bool hasHeightForWidth() const override { return !_flexible; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QSizeF natural() const;

    QSvgRenderer _renderer;
    std::optional<qreal> _width;
    bool _flexible = false;
    QPixmap _cache; // keyed by its size and pixel ratio
};

} // namespace app
