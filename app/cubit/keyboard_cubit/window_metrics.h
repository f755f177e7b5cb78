#pragma once

#include <QObject>
#include <QtGlobal>

namespace app {

// The metrics of the application's first view that the screens follow.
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

// The metrics as Qt reports them: the input method's keyboard rectangle and the
// pixel ratio of the window with the focus (the application's highest while
// none has it). Desktop sessions rarely have an on-screen keyboard, so the inset
// is usually 0.
class GuiWindowMetrics final : public WindowMetrics
{
    Q_OBJECT

public:
    explicit GuiWindowMetrics(QObject *parent = nullptr);

    qreal bottomViewInset() const override;
    qreal devicePixelRatio() const override;
};

} // namespace app
