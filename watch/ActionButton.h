#pragma once

#include "watch/DeviceAction.h"
#include "watch/WatchTexts.h"

#include <QAbstractButton>
#include <QVariantAnimation>

namespace watch {

// What the wake ring and the action tiles share: an action, its progress and the spinner
// that turns while it is being sent.
class ActionButton : public QAbstractButton
{
    Q_OBJECT
public:
    ActionButton(const WatchTexts &texts, DeviceAction action, QWidget *parent = nullptr);

    DeviceAction action() const { return _action; }
    ActionState state() const { return _state; }
    void setState(ActionState state);

protected:
    qreal spinnerTurn() const { return _spinner.currentValue().toReal(); }
    const WatchTexts &texts() const { return _texts; }

private:
    const WatchTexts &_texts;
    DeviceAction _action;
    ActionState _state = ActionState::idle;
    QVariantAnimation _spinner;
};

// The large round wake button: a filled ring with the action's icon in the accent gradient.
class WakeRingButton : public ActionButton
{
    Q_OBJECT
public:
    static constexpr qreal diameter = 100; // points
    static constexpr qreal ringWidth = 7;
    static constexpr qreal iconSize = 38;

    explicit WakeRingButton(const WatchTexts &texts, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One power command: its icon over its title on a rounded tile.
class ActionTile : public ActionButton
{
    Q_OBJECT
public:
    static constexpr qreal minimumHeight = 58; // points
    static constexpr qreal radius = 16;
    static constexpr qreal iconSize = 22;
    static constexpr qreal titlePoints = 12;
    static constexpr qreal smallestTitleScale = 0.7;

    ActionTile(const WatchTexts &texts, DeviceAction action, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The title's font size after shrinking it to fit the tile (never under 0.7 of it).
    qreal titlePixelSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace watch
