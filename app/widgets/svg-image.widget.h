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
    // Where the picture lands inside the widget.
    QRectF pictureRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF natural() const;

    QSvgRenderer _renderer;
    std::optional<qreal> _width;
    QPixmap _cache; // keyed by its size and pixel ratio
};

} // namespace app
