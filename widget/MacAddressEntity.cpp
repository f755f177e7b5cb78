/*
 * Exposes MAC addresses as entities. The type is shown under one fixed name and each address by
 * its identifier text, and the query wraps every identifier into an address in input order.
 */
#include "widget/MacAddressEntity.h"

namespace widget {

platform::widgetkit::TypeDisplayRepresentation MacAddressEntity::typeDisplayRepresentation()
{
    return {QStringLiteral("MacAddress")};
}

platform::widgetkit::DisplayRepresentation MacAddressEntity::displayRepresentation(const host::MacAddress &macAddress)
{
    return {macAddress.id, std::nullopt};
}

QList<host::MacAddress> MacAddressQuery::entities(const QList<QString> &identifiers) const
{
    QList<host::MacAddress> macAddresses;
    macAddresses.reserve(identifiers.size());
    for (const QString &identifier : identifiers)
        macAddresses.append(host::MacAddress(identifier));
    return macAddresses;
}

} // namespace widget
