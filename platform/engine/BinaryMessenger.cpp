/*
 * Joins two messenger ends so that a send on one is queued to the other, looked up there by
 * channel name, and its answer queued back to the sender. createPair points each end's _peer at
 * the other. send posts deliver onto the peer's event queue. deliver finds the channel's handler
 * and wraps the sender's onReply in a one-shot Reply that posts the answer back. Every hop goes
 * through post, so handlers and reply handlers never run inside the call that started them.
 */
#include "platform/engine/BinaryMessenger.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

namespace platform::engine {

std::pair<std::unique_ptr<BinaryMessenger>, std::unique_ptr<BinaryMessenger>> BinaryMessenger::createPair()
{
    std::unique_ptr<BinaryMessenger> first(new BinaryMessenger);
    std::unique_ptr<BinaryMessenger> second(new BinaryMessenger);
    // Each end holds the other through a QPointer, so when one end is destroyed the survivor sees
    // a null peer rather than a dangling pointer.
    first->_peer = second.get();
    second->_peer = first.get();
    return {std::move(first), std::move(second)};
}

BinaryMessenger::~BinaryMessenger() = default;

void BinaryMessenger::post(std::function<void()> task)
{
    // A queued call on this object: runs from the event loop, in order, and not at all once we are gone.
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void BinaryMessenger::send(const QString &channel, const QByteArray &message, ReplyHandler onReply)
{
    Q_ASSERT(QThread::currentThread() == thread());
    QPointer<BinaryMessenger> self(this);
    QPointer<BinaryMessenger> peer = _peer;
    // With no peer left, a sender that expects an answer still gets one, as the default NoHandler
    // reply, and still from the event loop rather than inside send.
    if (!peer) {
        if (onReply)
            post([onReply = std::move(onReply)] { onReply(MessengerReply{}); });
        return;
    }
    // The sender is captured as a QPointer, so the answer is dropped if this end is destroyed
    // before the peer handles the message.
    peer->post([peer, channel, message, self, onReply = std::move(onReply)] {
        peer->deliver(channel, message, self, onReply);
    });
}

void BinaryMessenger::deliver(const QString &channel, const QByteArray &message, QPointer<BinaryMessenger> sender,
                              ReplyHandler onReply)
{
    // A copy: the handler may replace or remove itself while it runs.
    const MessageHandler handler = _handlers.value(channel);
    if (!handler) {
        if (sender && onReply)
            sender->post([onReply] { onReply(MessengerReply{}); });
        return;
    }
    // Shared by every copy of the reply function, so a handler that copies `reply` still gets only
    // one answer through.
    auto answered = std::make_shared<bool>(false);
    const Reply reply = [sender, onReply, answered, channel](const QByteArray &answer) {
        if (*answered) {
            qWarning() << "engine: second answer on channel" << channel << "ignored";
            return;
        }
        *answered = true;
        if (sender && onReply)
            sender->post([onReply, answer] { onReply(MessengerReply{MessengerReply::Status::Answered, answer}); });
    };
    // The handler may answer now or keep `reply` and call it later; if it never calls it, the
    // sender's onReply never runs.
    handler(message, reply);
}

void BinaryMessenger::setMessageHandler(const QString &channel, MessageHandler handler)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // An empty std::function clears the entry, so hasMessageHandler then reports false for that
    // channel.
    if (handler)
        _handlers.insert(channel, std::move(handler));
    else
        _handlers.remove(channel);
}

bool BinaryMessenger::hasMessageHandler(const QString &channel) const
{
    return _handlers.contains(channel);
}

} // namespace platform::engine
