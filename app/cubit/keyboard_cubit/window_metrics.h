#pragma once

#include <QObject>
#include <QtGlobal>

namespace app {

// The metrics of the application's first view that the screens follow. The user
// interface gives the keyboard cubit the ones Qt reports (GuiWindowMetrics).
class WindowMetrics : public QObject
{
    Q_OBJECT

public:
    ~WindowMetrics() override;

    // Device pixels at the bottom of the view hidden by the on-screen keyboard.
    virtual qreal bottomViewInset() const = 0;
    virtual qreal devicePixelRatio() const = 0;

Q_SIGNALS:
    // Whenever the metrics may have changed, keyboard included.
    void metricsChanged();

protected:
    explicit WindowMetrics(QObject *parent = nullptr);
};

} // namespace app
