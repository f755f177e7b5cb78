#pragma once

#include "platform/widgetkit/AppIntent.h"

#include <QObject>
#include <QThreadPool>

#include <memory>

namespace platform::widgetkit {

// Runs intents off the UI thread, each run on its own, so a slow name lookup
// or send never holds up the widgets or another tap. Its own pool: intents
// never wait behind the timelines' database reads, nor those behind intents.
class IntentRunner final : public QObject
{
    Q_OBJECT

public:
    explicit IntentRunner(QObject *parent = nullptr);
    // Waits for runs still going.
    ~IntentRunner() override;

    void run(std::shared_ptr<const AppIntent> intent);
    bool waitForDone(int msecs = -1);

Q_SIGNALS:
    // On the UI thread, once perform() has returned.
    void finished(const QString &title);

private:
    QThreadPool _pool;
};

} // namespace platform::widgetkit
