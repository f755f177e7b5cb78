#pragma once

#include "platform/widgetkit/AppIntent.h"
#include "platform/widgetkit/WidgetConfiguration.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace platform::widgetkit {

// What a control shows and does for one configuration: a button with a title
// and a system symbol that runs `action` when tapped. Always enabled.
struct ControlButtonTemplate
{
    QString title;
    QString systemImage; // a system symbol name ("poweron", "arrow.clockwise", ...)
    std::shared_ptr<const AppIntent> action;
};

// A quick control as the bundle declares it.
struct ControlDeclaration
{
    QString kind; // stable: placed controls are stored by it
    QString displayName;
    QString description;
    // The configuration intent's parameters; asked for before the control is placed.
    QList<ConfigurationParameter> parameters;
    bool promptsForUserConfiguration = true;
    std::function<ControlButtonTemplate(const WidgetConfiguration &)> content;
};

} // namespace platform::widgetkit
