/*
 * Runs one ping through a series of echo clients and two deadlines in the shared engine. The
 * interval deadline replaces the client so that it sends anew. The global deadline reports a
 * time-out. Every client callback first checks that it came from the current client, so events
 * from a replaced client are dropped. A reply, a failure or a time-out is reported to the
 * delegate, and then stop() stops the client and cancels both deadlines.
 */
#include "host/shared/SimplePingAdapter.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace host {

namespace {

using platform::icmp::PingEngine;

// Rounded up, so the deadline is never before the time-out; at most about 24 days.
std::chrono::nanoseconds fromSeconds(double seconds)
{
    // Written as !(seconds > 0) so that NaN, which fails every comparison, also gets a zero delay.
    if (!(seconds > 0))
        return std::chrono::nanoseconds(0);
    // The cap is INT_MAX milliseconds expressed in nanoseconds; for example, 1.5 s gives
    // 1,500,000,000 ns, well below the cap.
    return std::chrono::nanoseconds(qint64(std::min(std::ceil(seconds * 1e9), double(INT_MAX) * 1e6)));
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
    if (_intervalTimeoutDeadline || _globalTimeoutDeadline) {
        PingEngine &engine = PingEngine::shared();
        engine.cancel(_intervalTimeoutDeadline);
        engine.cancel(_globalTimeoutDeadline);
    }
}

void SimplePingAdapter::simplePingDidStart(platform::icmp::SimplePing &pinger, const QHostAddress &)
{
    if (&pinger != _pinger.get())
        return;
    // Started once per ping; restarts leave it running. The engine's deadlines
    // never run early.
    PingEngine &engine = PingEngine::shared();
    const auto now = PingEngine::Clock::now();
    if (!engine.isScheduled(_globalTimeoutDeadline))
        _globalTimeoutDeadline = engine.schedule(now + fromSeconds(_timeoutDuration), [this] {
            // The handle is cleared before the work runs, so it no longer names a deadline that
            // has already fired.
            _globalTimeoutDeadline = {};
            globalTimeout();
        });
    // Each client start keeps only one pending renewal, counted from this start.
    engine.cancel(_intervalTimeoutDeadline);
    _intervalTimeoutDeadline = engine.schedule(now + _options.intervalTimeout, [this] {
        _intervalTimeoutDeadline = {};
        intervalTimeout();
    });
    pinger.sendPing();
}

void SimplePingAdapter::simplePingDidSendPacket(platform::icmp::SimplePing &pinger, const QByteArray &, quint16)
{
    if (&pinger != _pinger.get())
        return;
    // This strong reference keeps the adapter alive through the delegate call. It is empty unless
    // the adapter is owned by a std::shared_ptr.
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
    // This is still safe after the report, because `self` holds the adapter.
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
    // There is nothing to renew before any client exists.
    if (!_pinger)
        return;
    // The host name is copied out, because the current client is stopped and then destroyed by
    // startPinger().
    const QString host = _pinger->hostName();
    _pinger->stop();
    startPinger(host);
}

} // namespace host
