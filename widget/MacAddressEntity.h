#pragma once

#include "host/shared/MacAddress.h"
#include "platform/widgetkit/AppEntity.h"

#include <QList>
#include <QString>

namespace widget {

// The host's MacAddress as an app entity, so an intent may take one as a
// parameter: its identifier is the MAC text, shown as it stands.
struct MacAddressEntity
{
    static platform::widgetkit::TypeDisplayRepresentation typeDisplayRepresentation();
    static platform::widgetkit::DisplayRepresentation displayRepresentation(const host::MacAddress &macAddress);
};

// Makes a MacAddress of each identifier, in order, without checking the text.
class MacAddressQuery final : public platform::widgetkit::EntityQuery<host::MacAddress, QString>
{
public:
    QList<host::MacAddress> entities(const QList<QString> &identifiers) const override;
};

} // namespace widget
