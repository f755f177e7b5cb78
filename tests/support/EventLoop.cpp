#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

namespace testsupport {

namespace {

// Counts what the application delivers to objects of this thread.
class DeliveryCounter final : public QObject
{
public:
    int deliveries = 0;

    bool eventFilter(QObject *, QEvent *) override
    {
        ++deliveries;
        return false;
    }
};

} // namespace

bool runUntil(const std::function<bool()> &condition, std::chrono::milliseconds bound)
{
    QDeadlineTimer deadline(bound);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

void runFor(std::chrono::milliseconds duration)
{
    QDeadlineTimer deadline(duration);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

bool drainPostedEvents(int maxRounds)
{
    DeliveryCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    bool quiet = false;
    for (int round = 0; round < maxRounds && !quiet; ++round) {
        counter.deliveries = 0;
        QCoreApplication::sendPostedEvents();
        // Outside a running event loop deferred deletes wait for an explicit call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Zero-time timers and ready socket notifiers; never blocks.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        quiet = counter.deliveries == 0;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
    return quiet;
}

} // namespace testsupport
