/*
 * Keeps the message as QString beside the standard what() copy.
 */
#include "types/host-resolver.h"

namespace app {

AddressResolutionError::AddressResolutionError(const QString &message)
    : std::runtime_error(message.toStdString())
    , _message(message)
{
}

} // namespace app
