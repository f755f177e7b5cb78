#pragma once

#include "platform/engine/EncodableValue.h"
#include "platform/engine/MethodError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace platform::engine {

// The host side's answer to one method call. Copies share one answer: the
// first of success / error / notImplemented is sent, later ones are ignored.
// It may be kept and answered later (from the event loop), e.g. when a ping ends.
class MethodResult
{
public:
    // `reply` receives the encoded envelope (empty bytes for not-implemented).
    explicit MethodResult(std::function<void(const QByteArray &envelope)> reply);

    void success(const EncodableValue &value = {}) const;
    void error(const QString &code, const QString &message = {}, const EncodableValue &details = {}) const;
    void error(const MethodError &error) const;
    void notImplemented() const;

    bool isAnswered() const;

private:
    struct State
    {
        std::function<void(const QByteArray &)> reply;
        bool answered = false;
    };
    void answer(const QByteArray &envelope) const;

    std::shared_ptr<State> _state;
};

} // namespace platform::engine
