/*
 * Reports window metrics from the Qt GUI application. It emits metricsChanged when the keyboard
 * rectangle, the keyboard's visibility or the primary screen changes. bottomViewInset gives the
 * keyboard's height scaled by the device pixel ratio. With no QGuiApplication it connects nothing
 * and reports an inset of 0 and a ratio of 1.
 */
#include "main/gui-window-metrics.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QRectF>
#include <QScreen>
#include <QWindow>

namespace app {

GuiWindowMetrics::GuiWindowMetrics(QObject *parent)
    : WindowMetrics(parent)
{
    if (!qGuiApp)
        return;
    QInputMethod *inputMethod = QGuiApplication::inputMethod();
    connect(inputMethod, &QInputMethod::keyboardRectangleChanged, this, &WindowMetrics::metricsChanged);
    connect(inputMethod, &QInputMethod::visibleChanged, this, &WindowMetrics::metricsChanged);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &WindowMetrics::metricsChanged);
}

qreal GuiWindowMetrics::bottomViewInset() const
{
    if (!qGuiApp)
        return 0;
    const QInputMethod *inputMethod = QGuiApplication::inputMethod();
    if (!inputMethod->isVisible())
        return 0;
    // For example, a visible keyboard 300 high at ratio 2 gives 600; a hidden one gives 0.
    return inputMethod->keyboardRectangle().height() * devicePixelRatio();
}

qreal GuiWindowMetrics::devicePixelRatio() const
{
    if (!qGuiApp)
        return 1;
    if (const QWindow *window = QGuiApplication::focusWindow())
        return window->devicePixelRatio();
    // Without a focused window, the application's ratio is used.
    return qGuiApp->devicePixelRatio();
}

} // namespace app
