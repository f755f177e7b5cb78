/*
 * Builds the send error; what() returns the same reason, converted to a standard string.
 */
#include "types/udp-send-error.h"

namespace app {

UdpSendError::UdpSendError(Step step, QString reason)
    : std::runtime_error(reason.toStdString())
    , _step(step)
    , _reason(std::move(reason))
{
}

} // namespace app
