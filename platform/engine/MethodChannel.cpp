/*
 * Runs method channels over a BinaryMessenger. invokeMethod encodes the call and awaits the reply
 * in a coroutine. setMethodCallHandler wraps a handler so that each incoming message is decoded
 * into a call and answered through a MethodResult. ReplyAwaiter connects the messenger's reply
 * callback to the coroutine, and its Resumer resumes the waiter at most once.
 */
#include "platform/engine/MethodChannel.h"

#include "platform/engine/StandardMethodCodec.h"

#include <QCoreApplication>

#include <coroutine>
#include <memory>
#include <utility>

namespace platform::engine {

namespace {

// Suspends until the messenger brings the answer back; the messenger never answers re-entrantly.
// If the answer can never come (an end of the messenger went away and dropped the
// reply handler), the waiter is still resumed, from the event loop, with NoHandler.
class ReplyAwaiter
{
public:
    ReplyAwaiter(QPointer<BinaryMessenger> messenger, QString channel, QByteArray message)
        : _messenger(std::move(messenger))
        , _channel(std::move(channel))
        , _message(std::move(message))
    {
    }

    // Always suspends, since the answer comes only through the messenger's callback.
    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiter)
    {
        // Shared with the reply callback; whichever reference is dropped last decides whether a
        // queued resume is still needed.
        auto resumer = std::make_shared<Resumer>(waiter);
        if (!_messenger)
            return; // dropping `resumer` resumes the waiter with NoHandler
        // The awaiter lives in the suspended coroutine's frame until it resumes, so this stays
        // valid. _reply is filled before the resume, so await_resume can move it out.
        _messenger->send(_channel, _message, [this, resumer](const MessengerReply &reply) {
            _reply = reply;
            resumer->resumeNow();
        });
    }

    MessengerReply await_resume() { return std::move(_reply); }

private:
    class Resumer
    {
    public:
        explicit Resumer(std::coroutine_handle<> waiter)
            : _waiter(waiter)
        {
        }
        Resumer(const Resumer &) = delete;
        Resumer &operator=(const Resumer &) = delete;

        void resumeNow()
        {
            // Only the first call resumes; a second reply is ignored.
            if (std::exchange(_resumed, true))
                return;
            _waiter.resume();
        }

        ~Resumer()
        {
            // No resume is queued once the waiter has resumed, or when no application object
            // exists to post it to.
            if (_resumed || !QCoreApplication::instance())
                return;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter = _waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }

    private:
        std::coroutine_handle<> _waiter;
        bool _resumed = false;
    };

    QPointer<BinaryMessenger> _messenger;
    QString _channel;
    QByteArray _message;
    MessengerReply _reply;
};

QCoro::Task<MethodResponse> invoke(QPointer<BinaryMessenger> messenger, QString channel, QByteArray message)
{
    const MessengerReply reply = co_await ReplyAwaiter(std::move(messenger), std::move(channel), std::move(message));
    switch (reply.status) {
    case MessengerReply::Status::NoHandler:
        co_return MethodResponse::of(MethodResponse::Kind::NoHandler);
    case MessengerReply::Status::Answered:
        co_return StandardMethodCodec::decodeEnvelope(reply.bytes);
    }
    // Reached only for a status other than the two handled above.
    co_return MethodResponse::of(MethodResponse::Kind::MalformedReply);
}

} // namespace

MethodChannel::MethodChannel(BinaryMessenger *messenger, QString name)
    : _messenger(messenger)
    , _name(std::move(name))
{
}

QCoro::Task<MethodResponse> MethodChannel::invokeMethod(const QString &method, const EncodableValue &arguments) const
{
    // The message is encoded now, and the messenger pointer and name are copied into the
    // coroutine, so the channel object may go before the answer arrives.
    return invoke(_messenger, _name, StandardMethodCodec::encodeMethodCall(MethodCall{method, arguments}));
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const
{
    // Without a messenger, nothing is installed or removed.
    if (!_messenger)
        return;
    if (!handler) {
        _messenger->setMessageHandler(_name, {});
        return;
    }
    _messenger->setMessageHandler(
        _name, [handler = std::move(handler)](const QByteArray &message, const BinaryMessenger::Reply &reply) {
            // Each incoming message gets its own MethodResult, bound to that message's reply.
            MethodResult result(reply);
            DecodeError why{};
            const auto call = StandardMethodCodec::decodeMethodCall(message, &why);
            // Bytes that do not decode as a call get an error that names the decode failure, and
            // the handler is not called.
            if (!call) {
                result.error(MethodChannel::malformedCallCode, toString(why));
                return;
            }
            handler(*call, result);
        });
}

} // namespace platform::engine
