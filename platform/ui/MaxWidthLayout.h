#pragma once

#include <QLayout>

namespace platform::ui {

// Lays one widget out centred horizontally, at most `maxWidth` wide, over the
// whole height it is given. Its height for a width is the widget's at the
// width the widget really gets, so the layouts around it reserve what the
// widget needs there. (A widget with a maximum width placed straight into a
// box layout is measured at the layout's full width: a column whose texts
// wrap into more lines when narrower then gets too little height, and its
// pictures are squeezed.)
class MaxWidthLayout final : public QLayout
{
    Q_OBJECT

public:
    MaxWidthLayout(QWidget *parent, int maxWidth);
    ~MaxWidthLayout() override;

    // Sets the one widget laid out (a widget set before is removed, not deleted).
    void setWidget(QWidget *widget);
    QWidget *widget() const;
    int maxWidth() const { return _maxWidth; }

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

private:
    // The width the widget gets out of `width` (margins already taken off).
    int contentWidth(int width) const;

    int _maxWidth;
    QLayoutItem *_item = nullptr;
};

} // namespace platform::ui
