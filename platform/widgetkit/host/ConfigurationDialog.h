#pragma once

#include "platform/widgetkit/WidgetConfiguration.h"

#include <QDialog>
#include <QHash>

class QComboBox;

namespace platform::widgetkit {

// Asks for a widget's or control's configuration: one picker per parameter,
// listing the parameter's options (read when the dialog opens) and "None".
class ConfigurationDialog final : public QDialog
{
    Q_OBJECT

public:
    ConfigurationDialog(const QString &title, const QList<ConfigurationParameter> &parameters,
                        const WidgetConfiguration &current, QWidget *parent = nullptr);

    WidgetConfiguration configuration() const;
    // The picker of a parameter, for tests and keyboard users alike.
    QComboBox *picker(const QString &parameter) const;

private:
    QList<ConfigurationParameter> _parameters;
    QHash<QString, QComboBox *> _pickers;
};

} // namespace platform::widgetkit
