#pragma once

#include "platform/engine/StreamHandler.h"
#include "platform/netpath/NetworkPathMonitor.h"

#include <QObject>

#include <memory>

namespace host {

// The source of "pelzu/networkInfo": while App listens, one boolean per
// network-path update, true while a tunnel-like interface (type other) is up.
class NetworkPathStreamHandler final : public QObject, public platform::engine::StreamHandler
{
    Q_OBJECT

public:
    NetworkPathStreamHandler() = default;
    ~NetworkPathStreamHandler() override;

    // Starts a new monitor whose first report is the current path. A listen the
    // monitor cannot serve (no netlink) is refused with "UNAVAILABLE".
    std::optional<platform::engine::MethodError> onListen(const platform::engine::EncodableValue &arguments,
                                                          const platform::engine::EventSink &events) override;
    // Stops the monitor; nothing is sent afterwards.
    std::optional<platform::engine::MethodError> onCancel(const platform::engine::EncodableValue &arguments) override;

    bool isListening() const { return monitor != nullptr; }

private:
    static void pathUpdateHandler(const platform::netpath::NetworkPath &path,
                                  const platform::engine::EventSink &events);

    // Present while listening.
    std::unique_ptr<platform::netpath::NetworkPathMonitor> monitor;
};

} // namespace host
