/*
 * Encoding is delegated entirely to CompanionAgent, which is passed the command data's MAC address
 * and command.
 */
#include "host/shared/JsonHelper.h"

#include "host/shared/PowerCommandData.h"
#include "platform/channels/CompanionAgent.h"

namespace host {

QByteArray JsonHelper::encode(const PowerCommandData &data)
{
    return platform::channels::CompanionAgent::powerCommandDatagram(data.MacAddress, data.Command);
}

} // namespace host
