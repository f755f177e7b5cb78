#pragma once

#include "platform/ui/AnimatedValue.h"
#include "platform/ui/VelocityTracker.h"

#include <QColor>
#include <QEasingCurve>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

class QVariantAnimation;
class QWidget;

namespace platform::ui {

struct SnackBarStyle
{
    QColor textColor;
    int pixelSize;
    qreal horizontalPadding;
    qreal verticalPadding;
    qreal minimumHeight;
    std::chrono::milliseconds enterDuration;
    std::chrono::milliseconds exitDuration;
    QEasingCurve curve;
    // A drag down past this share of the bar's height (or a fling) dismisses it.
    qreal dismissThreshold;
    qreal flingVelocity;
};

namespace styles {
inline const SnackBarStyle snackBar{
    .textColor = QColor(0xFFFFFFFF),
    .pixelSize = 14,
    .horizontalPadding = 16,
    .verticalPadding = 14,
    .minimumHeight = 48,
    .enterDuration = std::chrono::milliseconds(250),
    .exitDuration = std::chrono::milliseconds(250),
    .curve = curves::fastOutSlowIn(),
    .dismissThreshold = 0.5,
    .flingVelocity = 700,
};
} // namespace styles

struct SnackBar
{
    QString text{};
    QColor background{0xFF242424};
    std::chrono::milliseconds duration{4000};
    // Runs once when this bar has closed, whatever closed it.
    std::function<void()> onClosed{};
};

enum class SnackBarClosedReason { Timeout, Swipe, Hide };

// Shows snack bars at the bottom of a host widget one at a time, in the order
// given: each slides up, stays for its duration, slides away, reports its
// closing, and only then does the next one come. A bar can be swiped down or
// hidden early; its close callback still runs exactly once.
class SnackBarPresenter final : public QObject
{
    Q_OBJECT

public:
    explicit SnackBarPresenter(QWidget *host);
    ~SnackBarPresenter() override;

    void setStyle(const SnackBarStyle &style);

    void show(SnackBar bar);
    // Closes the bar on screen (the next one then follows).
    void hideCurrent();

    bool isShowing() const { return _current.has_value(); }
    QString currentText() const { return _current ? _current->text : QString(); }
    std::size_t queued() const { return _queue.size(); }
    // The bar's widget (hidden while nothing shows).
    QWidget *view() const;
    // 0 hidden below the host's bottom edge, 1 fully shown.
    qreal shown() const { return _shown->value(); }

Q_SIGNALS:
    void closed(platform::ui::SnackBarClosedReason reason);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class View;

    void next();
    void close(SnackBarClosedReason reason);
    void place();
    void dragged(qreal dy);
    void dragEnded(qreal velocity);

    QPointer<QWidget> _host;
    SnackBarStyle _style = styles::snackBar;
    std::deque<SnackBar> _queue;
    std::optional<SnackBar> _current;
    std::optional<SnackBarClosedReason> _closing;
    View *_view;
    AnimatedValue *_shown;
    QVariantAnimation *_display; // runs for the bar's duration while it shows
    qreal _dragOffset = 0;
};

} // namespace platform::ui
