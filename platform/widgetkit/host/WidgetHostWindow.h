#pragma once

#include "platform/widgetkit/WidgetEnvironment.h"
#include "platform/widgetkit/host/WidgetHost.h"

#include <QHash>
#include <QMainWindow>

class QAction;
class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace platform::widgetkit {

class ControlView;
class WidgetView;

// The desktop's stand-in for the home screen and Control Center: shows the
// placed widgets and controls; adds a widget (small or medium) or a control
// after asking for its configuration, reconfigures and removes them. Follows
// the system's light or dark appearance; accented rendering is a view option.
class WidgetHostWindow final : public QMainWindow
{
    Q_OBJECT

public:
    explicit WidgetHostWindow(WidgetHost &host, QWidget *parent = nullptr);

    WidgetHost &host() { return _host; }

    // Asks for the configuration, then places; nothing is placed when the user cancels.
    std::optional<QUuid> addWidgetInteractively(const QString &kind, WidgetFamily family);
    std::optional<QUuid> addControlInteractively(const QString &kind);
    bool editInteractively(const QUuid &id);

    WidgetView *widgetView(const QUuid &id) const;
    ControlView *controlView(const QUuid &id) const;
    QWidget *frame(const QUuid &id) const;

    void setColorScheme(ColorScheme scheme);
    void setRenderingMode(WidgetRenderingMode mode);
    ColorScheme colorScheme() const { return _scheme; }
    WidgetRenderingMode renderingMode() const { return _mode; }
    QAction *accentedAction() const { return _accented; }

private:
    std::optional<WidgetConfiguration> askConfiguration(const QString &title,
                                                        const QList<ConfigurationParameter> &parameters,
                                                        const WidgetConfiguration &current);
    void buildMenus();
    void addFrame(const QUuid &id);
    void refreshFrame(const QUuid &id);
    void removeFrame(const QUuid &id);
    void refreshControls();
    void relayoutControls();
    void applyEnvironment();
    WidgetEnvironment environmentFor(const Placement &placement) const;

    WidgetHost &_host;
    ColorScheme _scheme = ColorScheme::light;
    WidgetRenderingMode _mode = WidgetRenderingMode::fullColor;
    QAction *_accented = nullptr;
    QWidget *_page = nullptr;
    QVBoxLayout *_widgetsLayout = nullptr;
    QGridLayout *_controlsLayout = nullptr;
    QLabel *_emptyHint = nullptr;
    QHash<QUuid, QWidget *> _frames;
    QHash<QUuid, WidgetView *> _widgetViews;
    QHash<QUuid, ControlView *> _controlViews;
    QList<QUuid> _controlOrder;
};

} // namespace platform::widgetkit
