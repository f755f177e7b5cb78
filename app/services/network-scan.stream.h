#pragma once

#include "platform/channels/CompanionAgent.h"
#include "types/network-interface-meta-data.h"
#include "types/network-scan-configuration.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <unordered_map>

namespace platform::plugins {
class WifiInfo;
}

namespace app {

// Port and time limits of the agent discovery protocol.
struct NetworkScanLimits
{
    quint16 port = platform::channels::CompanionAgent::port;
    std::chrono::milliseconds connectTimeout{5000}; // to make each connection
    std::chrono::milliseconds answerTimeout{5000};  // for the answer, once connected
    std::chrono::milliseconds scanTimeout{30000};   // for the whole scan
};

class HostProbe;

// One running scan of a subnet, as a single-listener stream: `answered` once per
// agent that answered, then exactly one of `finished` (all hosts asked, or the
// time for the whole scan is up) or `failed` (the scan broke off). Every signal
// is delivered from the event loop, never from inside the call that made the
// scan. `cancel()`, or destroying the object, stops the scan at once: every open
// connection is closed and nothing more is signalled.
class NetworkScanStream : public QObject
{
    Q_OBJECT

public:
    // Connections open at once.
    static constexpr int maxConnections = 64;
    // The most of an agent's first block that is read.
    static constexpr qint64 maxAnswerBytes = 64 * 1024;

    ~NetworkScanStream() override;

    void cancel();

    // Whether the stream is still open: not finished, failed or cancelled.
    bool isOpen() const { return !_stopped; }

Q_SIGNALS:
    void answered(const app::NetworkInterfaceMetaData &answer);
    void failed(const QString &reason);
    void finished();

private:
    friend class NetworkService;

    explicit NetworkScanStream(const NetworkScanLimits &limits);

    void start(const NetworkScanConfiguration &configuration);
    QCoro::Task<> startFromWifi(std::shared_ptr<platform::plugins::WifiInfo> wifi);

    bool launchNextProbe();
    void probeEnded(quint64 id, const std::optional<NetworkInterfaceMetaData> &answer,
                    const std::optional<QString> &failure);
    void finishLater();
    void finish();
    void fail(const QString &reason);
    void stop();

    NetworkScanLimits _limits;
    QTimer _scanTimer;
    bool _stopped = false;
    quint32 _network = 0;
    quint32 _mask = 0;
    std::optional<quint32> _local;
    // Host numbers still to ask, ascending; 64 bits so the last one cannot wrap.
    quint64 _nextHost = 1;
    quint64 _lastHost = 0;
    quint64 _nextProbeId = 0;
    std::unordered_map<quint64, std::unique_ptr<HostProbe>> _probes;
};

} // namespace app
