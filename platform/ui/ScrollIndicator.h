#pragma once

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <chrono>

class QAbstractScrollArea;
class QVariantAnimation;

namespace platform::ui {

struct ScrollIndicatorStyle
{
    QColor color; // the thumb, over light and dark content alike
    qreal thickness;
    qreal edgeGap;                          // between the thumb and the track's right and end edges
    qreal minimumLength;                    // a long list still shows a thumb that can be seen
    std::chrono::milliseconds holdDuration; // shown this long after the last scroll
    std::chrono::milliseconds fadeDuration; // then fades out
};

namespace styles {
inline const ScrollIndicatorStyle scrollIndicator{
    .color = QColor(0x80, 0x80, 0x80, 0xB0),
    .thickness = 3,
    .edgeGap = 2,
    .minimumLength = 24,
    .holdDuration = std::chrono::milliseconds(600),
    .fadeDuration = std::chrono::milliseconds(300),
};
} // namespace styles

// A thin scroll indicator painted over the right edge of scrolling content,
// shown while it scrolls and faded out shortly after: it takes no room from
// the content and no input (a swipe that starts over it reaches the row
// below). Made over a scroll area it replaces the area's vertical scroll bar
// and follows it; over other content the owner reports positions.
class ScrollIndicator final : public QWidget
{
    Q_OBJECT

public:
    // Over `area`'s viewport, following its vertical scroll bar, which it hides.
    explicit ScrollIndicator(QAbstractScrollArea *area, const ScrollIndicatorStyle &style = styles::scrollIndicator);
    // Over content of `parent` that the caller scrolls (see setTrack, setPosition).
    explicit ScrollIndicator(QWidget *parent, const ScrollIndicatorStyle &style = styles::scrollIndicator);
    ~ScrollIndicator() override;

    // Where the indicator runs, in the parent's coordinates.
    void setTrack(const QRect &track);
    // `offset` of `content` scrolled, `visible` of it in view; `scrolled`
    // shows the indicator (a scroll), otherwise only the thumb moves.
    void setPosition(qreal offset, qreal content, qreal visible, bool scrolled);

    // 0 hidden .. 1 fully shown.
    qreal opacity() const { return _opacity; }
    // The thumb, in the indicator's coordinates; empty when nothing scrolls.
    QRectF thumbRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followArea();
    void flash();
    // Held as a widget: while the area is torn down it is no scroll area any
    // more, and area() then answers none.
    QAbstractScrollArea *area() const;

    ScrollIndicatorStyle _style;
    QPointer<QWidget> _area;
    QVariantAnimation *_fade;
    qreal _opacity = 0;
    qreal _offset = 0;
    qreal _content = 0;
    qreal _visible = 0;
};

} // namespace platform::ui
