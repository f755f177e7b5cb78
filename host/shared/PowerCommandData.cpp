/*
 * Writes a power command as one JSON object with its MacAddress and Command members.
 */
#include "host/shared/PowerCommandData.h"

#include "host/shared/JsonHelper.h"

namespace host {

void PowerCommandData::encode(JsonWriter &writer) const
{
    writer.beginObject();
    writer.member(u"MacAddress", MacAddress);
    writer.member(u"Command", Command);
    writer.endObject();
}

} // namespace host
