#pragma once

#include "platform/widgetkit/ControlDeclaration.h"

#include <QWidget>

namespace platform::widgetkit {

// A placed control as Control Center shows it: a round button with the
// control's symbol and its title beneath. Always enabled; a tap asks the host
// to run the control's action.
class ControlView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int buttonSize = 64;

    explicit ControlView(QWidget *parent = nullptr);

    void setContent(ControlButtonTemplate content);
    const ControlButtonTemplate &content() const { return _content; }
    void setDark(bool dark);

    QSize sizeHint() const override;
    QRect buttonRect() const;

Q_SIGNALS:
    void runIntentRequested(std::shared_ptr<const platform::widgetkit::AppIntent> intent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ControlButtonTemplate _content;
    bool _dark = false;
    bool _pressed = false;
};

} // namespace platform::widgetkit
