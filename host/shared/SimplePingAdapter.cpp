#include "host/shared/SimplePingAdapter.h"

#include <QTimerEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace host {

namespace {

// Rounded up, so the timer never fires before the time-out.
std::chrono::milliseconds fromSeconds(double seconds)
{
    if (!(seconds > 0))
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(qint64(std::min(std::ceil(seconds * 1000.0), double(INT_MAX))));
}

} // namespace

SimplePingAdapter::SimplePingAdapter()
    : SimplePingAdapter(Options())
{
}

SimplePingAdapter::SimplePingAdapter(const Options &options)
    : _options(options)
{
}

void SimplePingAdapter::timerEvent(QTimerEvent *event)
{
    // Both are single-shot: stopped before their handler runs.
    if (event->timerId() == _globalTimeoutTimer.timerId()) {
        _globalTimeoutTimer.stop();
        globalTimeout();
    } else if (event->timerId() == _intervalTimoutTimer.timerId()) {
        _intervalTimoutTimer.stop();
        intervalTimeout();
    } else {
        QObject::timerEvent(event);
    }
}

SimplePingAdapter::~SimplePingAdapter()
{
    stop();
}

void SimplePingAdapter::start(const QString &host, double timeout)
{
    _timeoutDuration = timeout;
    startPinger(host);
}

void SimplePingAdapter::startPinger(const QString &host)
{
    // A fresh client each time: a late reply to an earlier request cannot be
    // taken for one to the new request.
    if (_pinger)
        _pinger->setDelegate(nullptr);
    _pinger = std::make_unique<platform::icmp::SimplePing>(host);
    _pinger->setSocketKind(_options.socketKind);
    _pinger->setDelegate(this);
    _pinger->start();
}

void SimplePingAdapter::stop()
{
    if (_pinger)
        _pinger->stop();
    _intervalTimoutTimer.stop();
    _globalTimeoutTimer.stop();
}

void SimplePingAdapter::simplePingDidStart(platform::icmp::SimplePing &pinger, const QHostAddress &)
{
    if (&pinger != _pinger.get())
        return;
    // Started once per ping; restarts leave it running.
    // Coarse timers may fire up to 5% early; the time-out must not.
    if (!_globalTimeoutTimer.isActive())
        _globalTimeoutTimer.start(int(fromSeconds(_timeoutDuration).count()), Qt::PreciseTimer, this);
    _intervalTimoutTimer.start(int(std::min<qint64>(_options.intervalTimeout.count(), INT_MAX)), Qt::PreciseTimer,
                               this);
    pinger.sendPing();
}

void SimplePingAdapter::simplePingDidSendPacket(platform::icmp::SimplePing &pinger, const QByteArray &, quint16)
{
    if (&pinger != _pinger.get())
        return;
    const auto self = weak_from_this().lock();
    if (const auto delegate = _delegate)
        delegate->didSendPing();
}

void SimplePingAdapter::simplePingDidReceivePingResponsePacket(platform::icmp::SimplePing &pinger, const QByteArray &,
                                                               quint16, std::chrono::nanoseconds roundTripTime)
{
    if (&pinger != _pinger.get())
        return;
    // The delegate may drop its reference to us; finish this report first.
    const auto self = weak_from_this().lock();
    if (const auto delegate = _delegate)
        delegate->didReceivePingResponse(roundTripTime);
    stop();
}

void SimplePingAdapter::simplePingDidFail(platform::icmp::SimplePing &pinger,
                                          const platform::icmp::SimplePingError &error)
{
    if (&pinger != _pinger.get())
        return;
    const auto self = weak_from_this().lock();
    if (const auto delegate = _delegate)
        delegate->didFailPing(PingError::fromEchoClient(error));
    stop();
}

void SimplePingAdapter::globalTimeout()
{
    const auto self = weak_from_this().lock();
    if (const auto delegate = _delegate)
        delegate->didFailPing(PingError::timedOut());
    stop();
}

void SimplePingAdapter::intervalTimeout()
{
    if (!_pinger)
        return;
    const QString host = _pinger->hostName();
    _pinger->stop();
    startPinger(host);
}

} // namespace host
