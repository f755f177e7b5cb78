/*
 * Serves the host side of an event stream carried as method calls on one channel. setStreamHandler
 * installs a messenger handler that decodes listen and cancel calls, keeps the single running
 * stream's sink and id in a shared HostStream, and answers each call with success or the stream
 * handler's error. The sink given to the handler encodes events, errors and the end together with
 * the stream's id, and sends them as messages on the same channel. listen delegates subscribing to
 * EventSubscription::listen.
 */
#include "platform/engine/EventChannel.h"

#include "platform/engine/EventChannelProtocol.h"
#include "platform/engine/MethodChannel.h"
#include "platform/engine/MethodResult.h"
#include "platform/engine/StandardMethodCodec.h"

#include <optional>

namespace platform::engine {

namespace protocol = detail::EventChannelProtocol;

namespace {

// The host's state for one channel: its handler and the sink of the running stream.
struct HostStream
{
    std::shared_ptr<StreamHandler> handler;
    std::optional<EventSink> sink;
    std::int64_t id = 0;

    // A sink copy the handler kept is invalidated once the channel's state is dropped, e.g. when
    // the messenger handler is replaced or removed.
    ~HostStream()
    {
        if (sink)
            sink->invalidate();
    }

    void stopSink()
    {
        if (sink)
            sink->invalidate();
        sink.reset();
    }
};

// The messenger is held as a QPointer, so sends after it is destroyed are dropped; each callback
// encodes with the stream's id and sends with no reply handler.
EventSink makeSink(QPointer<BinaryMessenger> messenger, const QString &channel, std::int64_t id)
{
    const auto send = [messenger, channel](const QByteArray &message) {
        if (messenger)
            messenger->send(channel, message);
    };
    return EventSink(EventCallbacks{
        [send, id](const EncodableValue &event) { send(protocol::encodeEvent(id, event)); },
        [send, id](const MethodError &error) { send(protocol::encodeError(id, error)); },
        [send, id] { send(protocol::encodeEnd(id)); },
    });
}

void answer(const MethodResult &result, const std::optional<MethodError> &error)
{
    if (error)
        result.error(*error);
    else
        result.success();
}

} // namespace

EventChannel::EventChannel(BinaryMessenger *messenger, QString name)
    : _messenger(messenger)
    , _name(std::move(name))
{
}

void EventChannel::setStreamHandler(std::shared_ptr<StreamHandler> handler) const
{
    if (!_messenger)
        return;
    if (!handler) {
        _messenger->setMessageHandler(_name, {});
        return;
    }
    // One HostStream per setStreamHandler call, shared by every copy of the messenger handler.
    auto stream = std::make_shared<HostStream>();
    stream->handler = std::move(handler);
    _messenger->setMessageHandler(_name, [stream, messenger = _messenger, channel = _name](
                                             const QByteArray &message, const BinaryMessenger::Reply &reply) {
        const MethodResult result(reply);
        DecodeError why{};
        const auto call = StandardMethodCodec::decodeMethodCall(message, &why);
        if (!call) {
            result.error(MethodChannel::malformedCallCode, toString(why));
            return;
        }
        if (call->method != protocol::listenMethod && call->method != protocol::cancelMethod) {
            result.notImplemented();
            return;
        }
        const auto request = protocol::parseRequest(call->arguments);
        if (!request) {
            result.error(MethodChannel::malformedCallCode, QStringLiteral("event channel request of the wrong shape"));
            return;
        }
        // Keeps the handler alive even if it replaces itself while it runs.
        const auto current = stream->handler;

        if (call->method == protocol::listenMethod) {
            // A second listen while a stream runs first stops the old sink and cancels it with
            // null arguments, so at most one stream per channel is live.
            if (stream->sink) {
                stream->stopSink();
                current->onCancel({});
            }
            const EventSink sink = makeSink(messenger, channel, request->id);
            stream->sink = sink;
            stream->id = request->id;
            const auto error = current->onListen(request->arguments, sink);
            // On failure, the sink is stopped only while the state still belongs to this request's
            // stream.
            if (error && stream->sink && stream->id == request->id)
                stream->stopSink();
            answer(result, error);
            return;
        }

        // A cancel whose id is not the running stream's, e.g. a late cancel for id 3 after a
        // listen for id 4, is refused with noActiveStreamCode.
        if (!stream->sink || stream->id != request->id) {
            result.error(EventChannel::noActiveStreamCode, QStringLiteral("no running stream to cancel"));
            return;
        }
        stream->stopSink();
        answer(result, current->onCancel(request->arguments));
    });
}

EventSubscription EventChannel::listen(const EncodableValue &arguments, EventCallbacks callbacks) const
{
    return EventSubscription::listen(_messenger, _name, arguments, std::move(callbacks));
}

} // namespace platform::engine
