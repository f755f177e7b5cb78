#pragma once

#include "platform/ui/AnimatedValue.h"

#include <QEasingCurve>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <vector>

namespace platform::ui {

struct CrossFadeStyle
{
    std::chrono::milliseconds duration;
    QEasingCurve curve;
    // Where pages smaller than the switcher sit; both pages of a fade share it.
    Qt::Alignment alignment;
};

namespace styles {
inline const CrossFadeStyle crossFade{
    .duration = std::chrono::milliseconds(300),
    .curve = QEasingCurve(QEasingCurve::Linear),
    .alignment = Qt::AlignCenter,
};
} // namespace styles

// Shows one page and cross-fades to the next: the old page fades out while
// the new one fades in on top of it, both placed alike. The fade runs only
// when the kind of page changes (the caller's key for it); a new page of the
// same kind takes the old one's place at once (mid-fade, it carries on
// fading in). Pages that can grow fill the switcher; others keep their size
// hint and sit by the style's alignment. Pages that have left are deleted.
class CrossFadeSwitcher final : public QWidget
{
    Q_OBJECT

public:
    explicit CrossFadeSwitcher(QWidget *parent = nullptr);
    ~CrossFadeSwitcher() override;

    void setStyle(const CrossFadeStyle &style);

    // Takes ownership of `page`.
    void setPage(QWidget *page, const QString &kind, Motion motion = Motion::Animate);
    QWidget *page() const;
    const QString &kind() const { return _kind; }
    // Pages still on screen, the leaving ones first.
    std::vector<QWidget *> pages() const;
    // The opacity a page is painted with now (1 when it does not fade).
    qreal opacityOf(const QWidget *page) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Layer
    {
        QPointer<QWidget> page;
        AnimatedValue *opacity;
        bool leaving;
    };

    void place(QWidget *page);
    void applyOpacity(Layer &layer);
    void retire(AnimatedValue *opacity);
    void drop(AnimatedValue *opacity);

    CrossFadeStyle _style = styles::crossFade;
    std::vector<Layer> _layers; // the current page is the last
    QString _kind;
};

} // namespace platform::ui
