#include "services/network.service.h"

#include "platform/plugins/wifi_info/WifiInfo.h"
#include "platform/posix/SystemError.h"

#include <QJsonDocument>
#include <QNetworkProxy>
#include <QPointer>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTcpSocket>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <utility>

namespace app {

namespace {

const QByteArray scanRequest = QByteArrayLiteral("{\"Request\":0}");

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
    if (!answer || answer->ipAddress.protocol() != QAbstractSocket::IPv4Protocol ||
        answer->subnetMask.protocol() != QAbstractSocket::IPv4Protocol ||
        (answer->ipAddress.toIPv4Address() & mask) != (network & mask))
        return std::nullopt;
    return answer;
}

} // namespace

// Asks one host: connect, send the request, read the first block. Reports its
// end once through `done`, having closed its connection already.
//
// Connects by itself and hands the connected socket to QTcpSocket: QTcpSocket
// learns a connect's outcome by calling connect() again, which after a failure
// starts a second attempt, and a host is to be tried once.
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
        // A coarse timer may fire 5% early: a silent host gets its full time.
        _timer.setTimerType(Qt::PreciseTimer);
        connect(&_timer, &QTimer::timeout, this, [this] { end(std::nullopt, std::nullopt); });
        connect(&_socket, &QAbstractSocket::readyRead, this, &HostProbe::readFirstBlock);
        connect(&_socket, &QAbstractSocket::errorOccurred, this, [this] { end(std::nullopt, std::nullopt); });
        connect(&_socket, &QAbstractSocket::disconnected, this, [this] { end(std::nullopt, std::nullopt); });
    }

    ~HostProbe() override { close(); }

    void start()
    {
        _timer.start(_limits.connectTimeout);
        _connecting = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (_connecting < 0) {
            // Out of descriptors or memory: no other host would fare better.
            end(std::nullopt, platform::posix::systemError(errno));
            return;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(_limits.port);
        address.sin_addr.s_addr = htonl(_host.toIPv4Address());
        if (::connect(_connecting, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            connected();
            return;
        }
        if (errno != EINPROGRESS) {
            // Refused, unreachable and the like: this host is simply skipped.
            end(std::nullopt, std::nullopt);
            return;
        }
        _connectNotifier = std::make_unique<QSocketNotifier>(_connecting, QSocketNotifier::Write);
        connect(_connectNotifier.get(), &QSocketNotifier::activated, this, &HostProbe::connectFinished);
    }

private:
    void connectFinished()
    {
        _connectNotifier.reset();
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(_connecting, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            end(std::nullopt, std::nullopt);
            return;
        }
        connected();
    }

    void connected()
    {
        const int descriptor = std::exchange(_connecting, -1);
        if (!_socket.setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState)) {
            ::close(descriptor);
            end(std::nullopt, std::nullopt);
            return;
        }
        _timer.start(_limits.answerTimeout);
        _socket.write(scanRequest);
    }

    void readFirstBlock()
    {
        // Only the first block counts: the agent's whole answer must be in it.
        end(answerFrom(_socket.read(NetworkScanStream::maxAnswerBytes), _network, _mask), std::nullopt);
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
        _connectNotifier.reset();
        if (_connecting >= 0)
            ::close(std::exchange(_connecting, -1));
        QObject::disconnect(&_socket, nullptr, this, nullptr);
        _socket.abort();
    }

    QHostAddress _host;
    NetworkScanLimits _limits;
    quint32 _network;
    quint32 _mask;
    Done _done;
    // The descriptor while it connects; QTcpSocket owns it from then on.
    int _connecting = -1;
    std::unique_ptr<QSocketNotifier> _connectNotifier;
    QTcpSocket _socket;
    QTimer _timer;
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
    if (configuration.network.protocol() != QAbstractSocket::IPv4Protocol ||
        configuration.mask.protocol() != QAbstractSocket::IPv4Protocol) {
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
    const auto configuration =
        NetworkScanConfiguration::fromWifi(addresses.ipAddress, addresses.gatewayAddress, addresses.subnetMask);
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
