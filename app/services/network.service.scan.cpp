#include "services/network.service.h"

#include "platform/plugins/wifi_info/WifiInfo.h"

#include <QJsonDocument>
#include <QNetworkProxy>
#include <QPointer>
#include <QStringDecoder>
#include <QTcpSocket>

#include <algorithm>
#include <functional>

namespace app {

namespace {

const QByteArray scanRequest = QByteArrayLiteral("{\"Request\":0}");

// Errors of a connection attempt that are about the scan itself rather than
// the host asked (refused, unreachable and timed-out hosts are simply skipped).
bool isScanFailure(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::SocketResourceError:
    case QAbstractSocket::UnsupportedSocketOperationError:
    case QAbstractSocket::OperationError:
        return true;
    default:
        return false;
    }
}

// The agent's answer from the first block it sent, or none: strict UTF-8,
// one JSON object, IPv4 "IpAddress" and "SubnetMask", the address inside the
// scanned subnet.
std::optional<NetworkInterfaceMetaData> answerFrom(const QByteArray &block, quint32 network, quint32 mask)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(block);
    if (decoder.hasError())
        return std::nullopt;
    const QJsonDocument json = QJsonDocument::fromJson(text.trimmed().toUtf8());
    if (!json.isObject())
        return std::nullopt;
    auto answer = NetworkInterfaceMetaData::fromJson(json.object());
    if (!answer || answer->ipAddress.protocol() != QAbstractSocket::IPv4Protocol
        || answer->subnetMask.protocol() != QAbstractSocket::IPv4Protocol
        || (answer->ipAddress.toIPv4Address() & mask) != (network & mask))
        return std::nullopt;
    return answer;
}

} // namespace

// Asks one host: connect, send the request, read the first block. Reports its
// end once through `done`, having closed its connection already.
class HostProbe final : public QObject
{
public:
    using Done = std::function<void(std::optional<NetworkInterfaceMetaData>, std::optional<QString>)>;

    HostProbe(const QHostAddress &host, const NetworkScanLimits &limits, quint32 network, quint32 mask, Done done)
        : _host(host)
        , _limits(limits)
        , _network(network)
        , _mask(mask)
        , _done(std::move(done))
    {
        _socket.setProxy(QNetworkProxy::NoProxy);
        _socket.setReadBufferSize(NetworkScanStream::maxAnswerBytes);
        _timer.setSingleShot(true);
        connect(&_timer, &QTimer::timeout, this, [this] { end(std::nullopt, std::nullopt); });
        connect(&_socket, &QAbstractSocket::connected, this, &HostProbe::connected);
        connect(&_socket, &QAbstractSocket::readyRead, this, &HostProbe::readFirstBlock);
        connect(&_socket, &QAbstractSocket::errorOccurred, this, &HostProbe::socketError);
        connect(&_socket, &QAbstractSocket::disconnected, this, [this] { end(std::nullopt, std::nullopt); });
    }

    ~HostProbe() override { close(); }

    void start()
    {
        _timer.start(_limits.connectTimeout);
        _socket.connectToHost(_host, _limits.port);
    }

private:
    void connected()
    {
        _connected = true;
        _timer.start(_limits.answerTimeout);
        _socket.write(scanRequest);
    }

    void readFirstBlock()
    {
        // Only the first block counts: the agent's whole answer must be in it.
        end(answerFrom(_socket.read(NetworkScanStream::maxAnswerBytes), _network, _mask), std::nullopt);
    }

    void socketError(QAbstractSocket::SocketError error)
    {
        if (!_connected && isScanFailure(error))
            end(std::nullopt, _socket.errorString());
        else
            end(std::nullopt, std::nullopt);
    }

    void end(std::optional<NetworkInterfaceMetaData> answer, std::optional<QString> failure)
    {
        if (_ended)
            return;
        _ended = true;
        close();
        _done(std::move(answer), std::move(failure));
    }

    void close()
    {
        _timer.stop();
        QObject::disconnect(&_socket, nullptr, this, nullptr);
        _socket.abort();
    }

    QHostAddress _host;
    NetworkScanLimits _limits;
    quint32 _network;
    quint32 _mask;
    Done _done;
    QTcpSocket _socket;
    QTimer _timer;
    bool _connected = false;
    bool _ended = false;
};

NetworkScanStream::NetworkScanStream(const NetworkScanLimits &limits)
    : _limits(limits)
{
    _scanTimer.setSingleShot(true);
    connect(&_scanTimer, &QTimer::timeout, this, &NetworkScanStream::finish);
}

NetworkScanStream::~NetworkScanStream()
{
    stop();
}

void NetworkScanStream::cancel()
{
    stop();
}

void NetworkScanStream::start(const NetworkScanConfiguration &configuration)
{
    if (_stopped)
        return;
    if (configuration.network.protocol() != QAbstractSocket::IPv4Protocol
        || configuration.mask.protocol() != QAbstractSocket::IPv4Protocol) {
        finishLater();
        return;
    }
    _network = configuration.network.toIPv4Address();
    _mask = configuration.mask.toIPv4Address();
    const quint32 broadcast = _network | ~_mask;
    if (configuration.local && configuration.local->protocol() == QAbstractSocket::IPv4Protocol)
        _local = configuration.local->toIPv4Address();
    if (!NetworkScanConfiguration::withinOnePrivateBlock(_network, broadcast)) {
        finishLater();
        return;
    }
    _nextHost = quint64(_network) + 1;
    _lastHost = quint64(broadcast) - 1; // below _nextHost for 31- and 32-bit masks: no host

    _scanTimer.start(_limits.scanTimeout);
    const quint64 hosts = _lastHost >= _nextHost ? _lastHost - _nextHost + 1 : 0;
    for (quint64 worker = 0; worker < std::min<quint64>(maxConnections, hosts); ++worker) {
        if (!launchNextProbe())
            break;
    }
    if (_probes.empty())
        finishLater();
}

QCoro::Task<> NetworkScanStream::startFromWifi(std::shared_ptr<platform::plugins::WifiInfo> wifi)
{
    QPointer<NetworkScanStream> self(this);
    const platform::plugins::WifiInfoResult result = co_await wifi->query();
    // Cancelled or gone while the query ran: never start probing.
    if (!self || _stopped)
        co_return;
    if (const auto *error = std::get_if<platform::plugins::WifiInfoError>(&result)) {
        const QString reason = error->reason;
        QTimer::singleShot(0, this, [this, reason] { fail(reason); });
        co_return;
    }
    const auto &addresses = std::get<platform::plugins::WifiAddresses>(result);
    const auto configuration = NetworkScanConfiguration::fromWifi(addresses.ipAddress, addresses.gatewayAddress,
                                                                  addresses.subnetMask);
    if (!configuration) {
        finishLater();
        co_return;
    }
    start(*configuration);
}

bool NetworkScanStream::launchNextProbe()
{
    while (!_stopped && _nextHost <= _lastHost) {
        const auto host = quint32(_nextHost++);
        if (_local && host == *_local)
            continue;
        const quint64 id = _nextProbeId++;
        // A probe reports from inside its socket's signals; the report is
        // handled from the event loop, where the probe can go at once.
        auto probe = std::make_unique<HostProbe>(
            QHostAddress(host), _limits, _network, _mask,
            [this, id](std::optional<NetworkInterfaceMetaData> answer, std::optional<QString> failure) {
                QMetaObject::invokeMethod(
                    this, [this, id, answer, failure] { probeEnded(id, answer, failure); }, Qt::QueuedConnection);
            });
        HostProbe *started = probe.get();
        _probes.emplace(id, std::move(probe));
        started->start();
        return true;
    }
    return false;
}

void NetworkScanStream::probeEnded(quint64 id, const std::optional<NetworkInterfaceMetaData> &answer,
                                   const std::optional<QString> &failure)
{
    if (_stopped)
        return;
    _probes.erase(id);
    if (failure) {
        fail(*failure);
        return;
    }
    if (answer) {
        QPointer<NetworkScanStream> self(this);
        Q_EMIT answered(*answer);
        // The listener may have cancelled, or let go of the stream.
        if (!self || _stopped)
            return;
    }
    if (!launchNextProbe() && _probes.empty())
        finish();
}

void NetworkScanStream::finishLater()
{
    QTimer::singleShot(0, this, &NetworkScanStream::finish);
}

void NetworkScanStream::finish()
{
    if (_stopped)
        return;
    stop();
    Q_EMIT finished();
}

void NetworkScanStream::fail(const QString &reason)
{
    if (_stopped)
        return;
    stop();
    Q_EMIT failed(reason);
}

void NetworkScanStream::stop()
{
    _stopped = true;
    _scanTimer.stop();
    // Each probe closes its connection as it goes.
    _probes.clear();
}

std::unique_ptr<NetworkScanStream> NetworkService::scanForDevices(const QHostAddress &network, const QHostAddress &mask,
                                                                  const std::optional<QHostAddress> &local,
                                                                  const NetworkScanLimits &limits)
{
    std::unique_ptr<NetworkScanStream> stream(new NetworkScanStream(limits));
    stream->start(NetworkScanConfiguration{network, mask, local});
    return stream;
}

std::unique_ptr<NetworkScanStream> NetworkService::scanWifiSubnet(std::shared_ptr<platform::plugins::WifiInfo> wifi,
                                                                  const NetworkScanLimits &limits)
{
    std::unique_ptr<NetworkScanStream> stream(new NetworkScanStream(limits));
    // Runs on by itself; it checks after the query that the stream still wants it.
    stream->startFromWifi(std::move(wifi));
    return stream;
}

} // namespace app
