#pragma once

#include "platform/engine/BinaryMessenger.h"
#include "platform/engine/EncodableValue.h"
#include "platform/engine/EventCallbacks.h"
#include "platform/engine/EventSubscription.h"
#include "platform/engine/StreamHandler.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace platform::engine {

// A named channel carrying a stream of events from the host to App. The host
// sets a stream handler on its end; App listens from its end. Like
// MethodChannel, the object is a light handle on the name.
class EventChannel
{
public:
    // onError code when a listen could not start for want of a working stream handler.
    static inline const QString listenFailedCode = QStringLiteral("LISTEN_FAILED");
    // Answer to a cancel that matches no running stream.
    static inline const QString noActiveStreamCode = QStringLiteral("NO_ACTIVE_STREAM");

    EventChannel(BinaryMessenger *messenger, QString name);

    const QString &name() const { return _name; }

    // Host side. Replaces the stream handler (a running stream's sink becomes
    // inert); nullptr removes it.
    void setStreamHandler(std::shared_ptr<StreamHandler> handler) const;

    // App side. Starts a stream; a later listen on the same channel replaces
    // this one (the host cancels the first stream before starting the second).
    // A listen the host refuses is reported once through onError.
    EventSubscription listen(const EncodableValue &arguments, EventCallbacks callbacks) const;

private:
    QPointer<BinaryMessenger> _messenger;
    QString _name;
};

} // namespace platform::engine
