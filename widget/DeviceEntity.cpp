/*
 * Converts devices between their stored rows, the entity picked for a widget or control, and the
 * reference a placement stores. A reference carries the id as decimal text plus the name, and
 * fromReference parses it back. The query reads rows from the device service on every call.
 */
#include "widget/DeviceEntity.h"

#include "host/shared/DeviceService.h"

#include <limits>

namespace widget {

using platform::widgetkit::DisplayRepresentation;
using platform::widgetkit::EntityReference;
using platform::widgetkit::TypeDisplayRepresentation;

TypeDisplayRepresentation DeviceEntity::typeDisplayRepresentation()
{
    return {QStringLiteral("Device")};
}

DisplayRepresentation DeviceEntity::displayRepresentation() const
{
    return {name, std::nullopt};
}

EntityReference DeviceEntity::reference() const
{
    return {QString::number(id), name};
}

std::optional<DeviceEntity> DeviceEntity::fromReference(const EntityReference &reference)
{
    bool ok = false;
    // Only base-10 text parses, so identifiers such as "0x1F" or "12a" give no entity. The stored
    // title becomes the name unchanged.
    const qint64 id = reference.identifier.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return DeviceEntity{id, reference.title};
}

QList<DeviceEntity> DeviceEntity::Query::entities(const QList<qint64> &identifiers) const
{
    QList<DeviceEntity> found;
    for (const qint64 identifier : identifiers) {
        // Ids are bound as 32-bit integers: a larger one names no device.
        if (identifier < std::numeric_limits<qint32>::min() || identifier > std::numeric_limits<qint32>::max())
            continue;
        // A read error or a missing row drops the identifier silently, so the result can be
        // shorter than the input.
        const auto row = host::DeviceService::getDevice(identifier);
        if (row.hasValue() && row.value())
            found.append({row.value()->id, row.value()->name});
    }
    return found;
}

QList<DeviceEntity> DeviceEntity::Query::suggestedEntities() const
{
    QList<DeviceEntity> all;
    const auto devices = host::DeviceService::getDevices();
    // A failed read gives an empty list rather than an error.
    if (!devices.hasValue())
        return all;
    for (const host::Device &device : devices.value())
        all.append({device.id, device.name});
    return all;
}

QList<EntityReference> DeviceEntity::Query::options()
{
    QList<EntityReference> references;
    // Each suggested entity becomes a reference, with its id as decimal text and its name.
    for (const DeviceEntity &entity : Query().defaultOptions())
        references.append(entity.reference());
    return references;
}

} // namespace widget
