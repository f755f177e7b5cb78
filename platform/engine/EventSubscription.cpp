/*
 * Runs App's side of one listen. listen installs a message handler on the channel, sends the host
 * a listen call tagged with a fresh id, and returns a subscription that shares one State with that
 * handler. Host messages pass through State::dispatch, which drops those of other ids, while a
 * refused listen is reported once through fail. The handler owns a HandlerToken, so when a later
 * listen or cancel replaces the handler, the token's destruction finishes the State; cancel also
 * sends the host a cancel call with the same id.
 */
#include "platform/engine/EventSubscription.h"

#include "platform/engine/EventChannel.h"
#include "platform/engine/EventChannelProtocol.h"
#include "platform/engine/StandardMethodCodec.h"

#include <QDebug>
#include <QPointer>

namespace platform::engine {

namespace protocol = detail::EventChannelProtocol;

struct EventSubscription::State
{
    QPointer<BinaryMessenger> messenger;
    QString channel;
    std::int64_t id = 0;
    EventCallbacks callbacks;
    bool finished = false;  // nothing more reaches the callbacks
    bool installed = false; // our handler is the channel's handler on App's end
    bool cancelled = false;

    void finish()
    {
        // Clearing the callbacks releases whatever they capture as soon as delivery stops.
        finished = true;
        callbacks = {};
    }

    void fail(const MethodError &error)
    {
        if (finished)
            return;
        // Taken before finish clears it and called last, so onError runs at most once and the
        // subscription already reads as inactive inside it.
        const auto onError = callbacks.onError;
        finish();
        if (onError)
            onError(error);
    }

    void dispatch(const QByteArray &message)
    {
        if (finished)
            return;
        const auto event = protocol::decodeEvent(message);
        if (!event) {
            qWarning() << "engine: undecodable event on channel" << channel << "dropped";
            return;
        }
        // Example: if the current listen has id 2, an event [1, 0, x] from the earlier listen that
        // arrives now is ignored.
        if (event->id != id) // left over from an earlier listen
            return;
        // Copies: a callback may cancel the subscription, which clears them.
        switch (event->kind) {
        case protocol::Event::Kind::Event:
            if (const auto onEvent = callbacks.onEvent)
                onEvent(event->value);
            return;
        case protocol::Event::Kind::Error:
            if (const auto onError = callbacks.onError)
                onError(event->error);
            return;
        case protocol::Event::Kind::End: {
            // The stream finishes before onDone runs, so isActive is already false inside onDone.
            const auto onDone = callbacks.onDone;
            finish();
            if (onDone)
                onDone();
            return;
        }
        }
    }
};

namespace {

// Lives as long as our handler stays installed on App's end; when a later listen
// replaces the handler (or the messenger goes), the subscription is over.
struct HandlerToken
{
    explicit HandlerToken(std::weak_ptr<EventSubscription::State> s)
        : state(std::move(s))
    {
    }
    HandlerToken(const HandlerToken &) = delete;
    HandlerToken &operator=(const HandlerToken &) = delete;

    std::weak_ptr<EventSubscription::State> state;

    ~HandlerToken()
    {
        // The subscription may already be gone. Only a live State is marked uninstalled, and that
        // flag tells cancel not to message the host.
        if (auto s = state.lock()) {
            s->installed = false;
            s->finish();
        }
    }
};

std::int64_t nextSubscriptionId()
{
    // Ids count up from 1 across all channels, so each listen gets an id that no earlier listen
    // used.
    static std::int64_t last = 0;
    return ++last;
}

MethodError listenFailure(const QString &channel, const QString &why)
{
    return MethodError{EventChannel::listenFailedCode, QStringLiteral("listen on %1 failed: %2").arg(channel, why), {}};
}

} // namespace

EventSubscription::EventSubscription(std::shared_ptr<State> state)
    : _state(std::move(state))
{
}

EventSubscription EventSubscription::listen(BinaryMessenger *messenger, const QString &channel,
                                            const EncodableValue &arguments, EventCallbacks callbacks)
{
    auto state = std::make_shared<State>();
    state->messenger = messenger;
    state->channel = channel;
    state->id = nextSubscriptionId();
    state->callbacks = std::move(callbacks);
    // Without a messenger the subscription starts finished: no handler is installed, no listen
    // call is sent and no callback runs.
    if (!messenger) {
        state->finish();
        return EventSubscription(state);
    }

    // The handler owns the token and a strong reference to the state, so the state lives at least
    // as long as the handler stays installed.
    auto token = std::make_shared<HandlerToken>(state);
    messenger->setMessageHandler(channel,
                                 [state, token](const QByteArray &message, const BinaryMessenger::Reply &reply) {
                                     // Each host message is acknowledged with empty bytes before
                                     // it is dispatched.
                                     reply({});
                                     state->dispatch(message);
                                 });
    state->installed = true;

    const auto call = StandardMethodCodec::encodeMethodCall(
        MethodCall{protocol::listenMethod, protocol::requestArguments(state->id, arguments)});
    // The reply callback holds the state only weakly, so a pending reply does not keep a dropped
    // subscription alive. A reply that arrives after the state is gone or finished is ignored.
    std::weak_ptr<State> weak = state;
    messenger->send(channel, call, [weak, channel](const MessengerReply &reply) {
        auto s = weak.lock();
        if (!s || s->finished)
            return;
        if (reply.status == MessengerReply::Status::NoHandler) {
            s->fail(listenFailure(channel, QStringLiteral("no stream handler")));
            return;
        }
        const auto response = StandardMethodCodec::decodeEnvelope(reply.bytes);
        switch (response.kind) {
        // An accepted listen needs no callback; events then arrive through the handler.
        case MethodResponse::Kind::Success:
            return;
        case MethodResponse::Kind::Error:
            s->fail(response.error);
            return;
        case MethodResponse::Kind::NotImplemented:
            s->fail(listenFailure(channel, QStringLiteral("not implemented")));
            return;
        case MethodResponse::Kind::NoHandler:
            s->fail(listenFailure(channel, QStringLiteral("no stream handler")));
            return;
        case MethodResponse::Kind::MalformedReply:
            s->fail(listenFailure(channel, QStringLiteral("malformed reply")));
            return;
        }
    });
    return EventSubscription(state);
}

void EventSubscription::cancel(const EncodableValue &arguments) const
{
    if (!_state || _state->cancelled)
        return;
    // Marked cancelled and finished first, so a second cancel and any message still in flight do
    // nothing.
    _state->cancelled = true;
    _state->finish();
    if (!_state->installed || !_state->messenger)
        return; // replaced by a later listen, which already cancelled this one on the host
    // Removing the handler destroys its token, which marks the state uninstalled; the cancel call
    // then carries the listen's id.
    _state->messenger->setMessageHandler(_state->channel, {});
    _state->messenger->send(_state->channel,
                            StandardMethodCodec::encodeMethodCall(
                                MethodCall{protocol::cancelMethod, protocol::requestArguments(_state->id, arguments)}));
}

bool EventSubscription::isActive() const
{
    // A default-constructed subscription has no state and is never active.
    return _state && !_state->finished;
}

} // namespace platform::engine
