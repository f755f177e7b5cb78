/*
 * Builds a form with one combo box per configuration parameter, preselects each parameter's
 * current choice and reads the choices back into a configuration. Every picker starts with "None"
 * at index 0, followed by the parameter's options. Each option item carries its identifier and its
 * title in two custom data roles. The pickers are kept by parameter name, so configuration() can
 * walk the same parameter list and rebuild references from those roles.
 */
#include "platform/widgetkit/host/ConfigurationDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace platform::widgetkit {

namespace {
// Two roles let an item carry both identifier and title, so configuration() rebuilds the reference
// from item data rather than from the shown text.
constexpr int identifierRole = Qt::UserRole;
constexpr int titleRole = Qt::UserRole + 1;
} // namespace

ConfigurationDialog::ConfigurationDialog(const QString &title, const QList<ConfigurationParameter> &parameters,
                                         const WidgetConfiguration &current, QWidget *parent)
    : QDialog(parent)
    , _parameters(parameters)
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    for (const ConfigurationParameter &parameter : _parameters) {
        auto *picker = new QComboBox(this);
        picker->addItem(tr("None"));
        // An empty options function offers only "None". The options are read once here, so later
        // changes are not seen while the dialog is open.
        const QList<EntityReference> options = parameter.options ? parameter.options() : QList<EntityReference>();
        for (const EntityReference &option : options) {
            picker->addItem(option.title);
            // count() - 1 is the index of the item just added.
            picker->setItemData(picker->count() - 1, option.identifier, identifierRole);
            picker->setItemData(picker->count() - 1, option.title, titleRole);
        }
        // A stored value is matched by identifier, not by title, so a renamed option is still
        // found.
        if (const auto chosen = current.value(parameter.name)) {
            int index = picker->findData(chosen->identifier, identifierRole);
            // For example, a stored identifier missing from the options gives findData -1; it is
            // then appended as the last item under its stored title.
            if (index < 0) {
                // No longer offered (deleted meanwhile): kept until the user picks another.
                picker->addItem(chosen->title);
                index = picker->count() - 1;
                picker->setItemData(index, chosen->identifier, identifierRole);
                picker->setItemData(index, chosen->title, titleRole);
            }
            // When no value is stored, the picker stays on index 0, "None".
            picker->setCurrentIndex(index);
        }
        form->addRow(parameter.title, picker);
        // Keyed by parameter name, which both picker() and configuration() look up.
        _pickers.insert(parameter.name, picker);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

WidgetConfiguration ConfigurationDialog::configuration() const
{
    WidgetConfiguration configuration;
    for (const ConfigurationParameter &parameter : _parameters) {
        const QComboBox *picker = _pickers.value(parameter.name);
        // Index 0 is "None" and -1 means nothing is selected; either way the parameter is left out
        // of the result rather than stored empty.
        if (!picker || picker->currentIndex() <= 0)
            continue;
        // Reading the data roles returns a kept, no longer offered entry with its stored
        // identifier and title unchanged.
        configuration.setValue(parameter.name, EntityReference{picker->currentData(identifierRole).toString(),
                                                               picker->currentData(titleRole).toString()});
    }
    return configuration;
}

QComboBox *ConfigurationDialog::picker(const QString &parameter) const
{
    // An unknown parameter name gives a null pointer.
    return _pickers.value(parameter);
}

} // namespace platform::widgetkit
