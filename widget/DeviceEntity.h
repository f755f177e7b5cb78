#pragma once

#include "platform/widgetkit/AppEntity.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace widget {

// A device as the user picks it for a widget or a control: its row id and the
// name it had when picked.
struct DeviceEntity
{
    qint64 id = 0;
    QString name;

    static platform::widgetkit::TypeDisplayRepresentation typeDisplayRepresentation();
    platform::widgetkit::DisplayRepresentation displayRepresentation() const;

    // As a placement stores it: the id in decimal and the name.
    platform::widgetkit::EntityReference reference() const;
    // None when the identifier is not a decimal integer.
    static std::optional<DeviceEntity> fromReference(const platform::widgetkit::EntityReference &reference);

    class Query;

    bool operator==(const DeviceEntity &) const = default;
};

// Reads the devices behind entities from the shared database. Every call reads
// afresh and blocks while it reads.
class DeviceEntity::Query final : public platform::widgetkit::EntityQuery<DeviceEntity, qint64>
{
public:
    // One entity per identifier that has a row, in the given order. Identifiers
    // outside the 32-bit signed range have no row.
    QList<DeviceEntity> entities(const QList<qint64> &identifiers) const override;
    // Every stored device in storage order; none when the store cannot be read.
    QList<DeviceEntity> suggestedEntities() const override;

    // The picker's options, as the host's editor lists them.
    static QList<platform::widgetkit::EntityReference> options();
};

} // namespace widget
