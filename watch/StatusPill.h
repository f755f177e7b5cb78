#pragma once

#include "watch/WatchTexts.h"

#include <QWidget>

namespace watch {

// The awake/asleep badge: a checkmark or cross and its word on a tinted capsule.
class StatusPill : public QWidget
{
    Q_OBJECT
public:
    StatusPill(const WatchTexts &texts, bool isAwake, QWidget *parent = nullptr);

    void setAwake(bool isAwake);
    bool isAwake() const { return _isAwake; }
    QString label() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const WatchTexts &_texts;
    bool _isAwake;
};

} // namespace watch
