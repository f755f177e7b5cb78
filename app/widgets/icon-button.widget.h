#pragma once

#include <QAbstractButton>
#include <QColor>

namespace app {

// A borderless, tappable box drawing one Material icon centred in it: the
// panel pages' add-folder, "more" and ellipsis buttons.
class IconButton final : public QAbstractButton
{
    Q_OBJECT

public:
    IconButton(char32_t icon, int boxSize, int iconSize, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    const QColor &color() const { return _color; }
    char32_t icon() const { return _icon; }

    QSize sizeHint() const override { return QSize(_boxSize, _boxSize); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char32_t _icon;
    int _boxSize;
    int _iconSize;
    QColor _color;
};

} // namespace app
