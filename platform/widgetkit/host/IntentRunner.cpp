#include "platform/widgetkit/host/IntentRunner.h"

#include <QMetaObject>
#include <QPointer>

namespace platform::widgetkit {

IntentRunner::IntentRunner(QObject *parent)
    : QObject(parent)
{
    // Taps are few; each may block for a name lookup.
    _pool.setMaxThreadCount(8);
}

IntentRunner::~IntentRunner()
{
    _pool.waitForDone();
}

void IntentRunner::run(std::shared_ptr<const AppIntent> intent)
{
    if (!intent)
        return;
    QPointer<IntentRunner> self(this);
    _pool.start([self, intent] {
        intent->perform();
        const QString title = intent->title();
        // Delivered only while the runner lives (queued to its thread).
        if (self)
            QMetaObject::invokeMethod(
                self,
                [self, title] {
                    if (self)
                        Q_EMIT self->finished(title);
                },
                Qt::QueuedConnection);
    });
}

bool IntentRunner::waitForDone(int msecs)
{
    return _pool.waitForDone(msecs);
}

} // namespace platform::widgetkit
