#pragma once

#include <QObject>

namespace app {

// How the device panel is opened and closed from outside it. The sliding panel
// connects to the two requests and animates itself; a request that no panel
// hears does nothing.
class PanelController final : public QObject
{
    Q_OBJECT

public:
    explicit PanelController(QObject *parent = nullptr);

    // Ask the panel to animate fully open or fully closed; return at once.
    void open();
    void close();

Q_SIGNALS:
    void openRequested();
    void closeRequested();
};

} // namespace app
