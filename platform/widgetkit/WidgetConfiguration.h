#pragma once

#include "platform/widgetkit/AppEntity.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace platform::widgetkit {

// One entity parameter of a configuration intent, as the host's editor asks for it.
struct ConfigurationParameter
{
    QString name;  // the intent's parameter ("device")
    QString title; // shown next to the picker
    // The entities the picker offers, read when the editor opens. May block briefly.
    std::function<QList<EntityReference>()> options;
};

// The stored choices of one placed widget or control: parameter name -> entity.
// A parameter left empty has no value.
class WidgetConfiguration
{
public:
    std::optional<EntityReference> value(const QString &parameter) const;
    void setValue(const QString &parameter, std::optional<EntityReference> entity);

    QJsonObject toJson() const;
    // Values that are not well-formed references are dropped.
    static WidgetConfiguration fromJson(const QJsonObject &json);

    bool operator==(const WidgetConfiguration &) const = default;

private:
    QMap<QString, EntityReference> _values;
};

} // namespace platform::widgetkit
