#pragma once

#include <QObject>

namespace platform::bloc {

// The Qt side of every cubit: a template cannot be a Q_OBJECT, so the signal lives here.
class CubitBase : public QObject
{
    Q_OBJECT

public:
    ~CubitBase() override;

    bool isClosed() const { return _closed; }

    // Ends the cubit: its listeners are dropped at once (even in the middle of a delivery) and later
    // emits are ignored. Cubits that hold subscriptions of their own override it, release them and
    // call the base.
    virtual void close();

Q_SIGNALS:
    // One per emitted state, just before that state reaches the cubit's listeners, even when it equals
    // the previous state. state() is the new state unless a listener has emitted again meanwhile; use
    // Cubit::listen() to be handed each state object itself.
    void stateChanged();

protected:
    explicit CubitBase(QObject *parent = nullptr);
    virtual void dropListeners() = 0;

private:
    bool _closed = false;
};

} // namespace platform::bloc
