/*
 * Keeps a placed item's choices as parameter name to entity reference; in JSON each parameter is a
 * key holding that reference's object.
 */
#include "platform/widgetkit/WidgetConfiguration.h"

namespace platform::widgetkit {

std::optional<EntityReference> WidgetConfiguration::value(const QString &parameter) const
{
    const auto found = _values.constFind(parameter);
    if (found == _values.constEnd())
        return std::nullopt;
    return *found;
}

void WidgetConfiguration::setValue(const QString &parameter, std::optional<EntityReference> entity)
{
    // Passing none clears the parameter, so value() then reports none rather than an empty
    // reference.
    if (entity)
        _values.insert(parameter, std::move(*entity));
    else
        _values.remove(parameter);
}

QJsonObject WidgetConfiguration::toJson() const
{
    QJsonObject json;
    for (auto it = _values.constBegin(); it != _values.constEnd(); ++it)
        json.insert(it.key(), it.value().toJson());
    return json;
}

WidgetConfiguration WidgetConfiguration::fromJson(const QJsonObject &json)
{
    WidgetConfiguration configuration;
    // toObject() turns a non-object into an empty object, which fails EntityReference::fromJson,
    // so that key is skipped.
    for (auto it = json.constBegin(); it != json.constEnd(); ++it)
        if (const auto reference = EntityReference::fromJson(it.value().toObject()))
            configuration._values.insert(it.key(), *reference);
    return configuration;
}

} // namespace platform::widgetkit
