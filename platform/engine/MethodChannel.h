#pragma once

#include "platform/engine/BinaryMessenger.h"
#include "platform/engine/EncodableValue.h"
#include "platform/engine/MethodCall.h"
#include "platform/engine/MethodResponse.h"
#include "platform/engine/MethodResult.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>

namespace platform::engine {

// Handles the calls arriving on a method channel; answers through `result`, now or later.
using MethodCallHandler = std::function<void(const MethodCall &call, const MethodResult &result)>;

// A named channel of method calls over a BinaryMessenger. The host sets a
// handler on its end; App invokes methods from its end. The channel object is a
// light handle: copies and new instances with the same name are the same channel.
class MethodChannel
{
public:
    // Answer to bytes that are not a method call.
    static inline const QString malformedCallCode = QStringLiteral("MALFORMED_CALL");

    MethodChannel(BinaryMessenger *messenger, QString name);

    const QString &name() const { return _name; }

    // Sends the call and completes with the answer, always from the event loop.
    // The messenger must outlive the wait; the channel object need not.
    QCoro::Task<MethodResponse> invokeMethod(const QString &method, const EncodableValue &arguments = {}) const;

    // Replaces the handler; an empty handler removes it, and calls then see NoHandler.
    void setMethodCallHandler(MethodCallHandler handler) const;

private:
    QPointer<BinaryMessenger> _messenger;
    QString _name;
};

} // namespace platform::engine
