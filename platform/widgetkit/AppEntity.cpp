/*
 * Turns an entity reference into a JSON object with "identifier" and "title" text fields, and
 * reads it back.
 */
#include "platform/widgetkit/AppEntity.h"

namespace platform::widgetkit {

namespace {
constexpr QLatin1StringView identifierKey("identifier");
constexpr QLatin1StringView titleKey("title");
} // namespace

QJsonObject EntityReference::toJson() const
{
    return {{identifierKey, identifier}, {titleKey, title}};
}

std::optional<EntityReference> EntityReference::fromJson(const QJsonObject &json)
{
    const QJsonValue identifier = json.value(identifierKey);
    const QJsonValue title = json.value(titleKey);
    // A missing key or a non-string value fails the whole read; empty strings pass.
    if (!identifier.isString() || !title.isString())
        return std::nullopt;
    return EntityReference{identifier.toString(), title.toString()};
}

} // namespace platform::widgetkit
