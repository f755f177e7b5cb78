#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace platform::widgetkit {

// How one entity is shown in pickers and summaries.
struct DisplayRepresentation
{
    QString title;
    std::optional<QString> subtitle;

    bool operator==(const DisplayRepresentation &) const = default;
};

// How the kind of entity is named.
struct TypeDisplayRepresentation
{
    QString name;

    bool operator==(const TypeDisplayRepresentation &) const = default;
};

// Finds entities of one type by identifier, and lists those worth offering.
template <typename Entity, typename Identifier> class EntityQuery
{
public:
    virtual ~EntityQuery() = default;

    // The entities that exist for `identifiers`, in their order; unknown ones are left out.
    virtual QList<Entity> entities(const QList<Identifier> &identifiers) const = 0;
    // The default offers nothing.
    virtual QList<Entity> suggestedEntities() const { return {}; }
    // What a picker offers: the suggested entities unless a query says otherwise.
    virtual QList<Entity> defaultOptions() const { return suggestedEntities(); }
};

// A picked entity as the host keeps it with a placement: its identifier as text
// and the title shown when it was picked.
struct EntityReference
{
    QString identifier;
    QString title;

    QJsonObject toJson() const;
    static std::optional<EntityReference> fromJson(const QJsonObject &json);

    bool operator==(const EntityReference &) const = default;
};

} // namespace platform::widgetkit
