/*
 * Turns the host's answer to a method call into an encoded envelope and hands it to the reply
 * function once. Every answering method goes through answer, which checks and sets the shared
 * answered flag.
 */
#include "platform/engine/MethodResult.h"

#include "platform/engine/StandardMethodCodec.h"

#include <QDebug>

namespace platform::engine {

MethodResult::MethodResult(std::function<void(const QByteArray &envelope)> reply)
    : _state(std::make_shared<State>(State{std::move(reply), false}))
{
}

void MethodResult::success(const EncodableValue &value) const
{
    answer(StandardMethodCodec::encodeSuccessEnvelope(value));
}

void MethodResult::error(const QString &code, const QString &message, const EncodableValue &details) const
{
    answer(StandardMethodCodec::encodeErrorEnvelope(MethodError{code, message, details}));
}

void MethodResult::error(const MethodError &error) const
{
    answer(StandardMethodCodec::encodeErrorEnvelope(error));
}

void MethodResult::notImplemented() const
{
    answer(StandardMethodCodec::encodeNotImplemented());
}

bool MethodResult::isAnswered() const
{
    return _state->answered;
}

void MethodResult::answer(const QByteArray &envelope) const
{
    if (_state->answered) {
        qWarning() << "engine: a method call was answered twice; the second answer is ignored";
        return;
    }
    // Set before the reply runs, so an answer given from inside the reply is ignored as a second
    // one.
    _state->answered = true;
    // Released once used, so whatever it holds does not outlive the call.
    auto reply = std::move(_state->reply);
    // A moved-from std::function is left in an unspecified state, hence the explicit clear.
    _state->reply = nullptr;
    if (reply)
        reply(envelope);
}

} // namespace platform::engine
