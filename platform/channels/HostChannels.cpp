#include "platform/channels/HostChannels.h"

namespace platform::channels {

QString HostChannels::unrecognisedArgumentsText()
{
    // Both methods answer with the same text, naming "ping" as the original host did.
    return QStringLiteral("iOS could not recognize the arguments of the method (ping)");
}

} // namespace platform::channels
