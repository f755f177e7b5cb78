#pragma once

#include <QString>

#include <stdexcept>

namespace app {

// A datagram that did not leave whole.
class UdpSendError : public std::runtime_error
{
public:
    enum class Step {
        SocketSetupFailed,      // the socket could not be created
        SetSocketOptionsFailed, // broadcast could not be permitted
        SendFailed,             // the send failed or was short
    };

    UdpSendError(Step step, QString reason);

    Step step() const noexcept { return _step; }
    const QString &reason() const noexcept { return _reason; }

private:
    Step _step;
    QString _reason;
};

} // namespace app
