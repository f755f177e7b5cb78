#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace platform::engine {

// What came back for a message sent on a channel.
struct MessengerReply
{
    enum class Status {
        Answered, // a handler answered with `bytes` (empty bytes: "not implemented")
        NoHandler // nobody handles the channel on the other end
    };
    Status status = Status::NoHandler;
    QByteArray bytes;
};

// One end of the byte pipe between App and the host. Messages sent on one end
// reach the handler set for the channel on the other end; the answer travels back.
//
// Main thread only. Nothing is delivered re-entrantly: a message reaches its
// handler, and an answer its reply handler, from the event loop, in the order
// they were sent. Deliveries to an end that has been destroyed are dropped.
class BinaryMessenger : public QObject
{
public:
    // Answers a message; only the first call counts.
    using Reply = std::function<void(const QByteArray &answer)>;
    using MessageHandler = std::function<void(const QByteArray &message, const Reply &reply)>;
    using ReplyHandler = std::function<void(const MessengerReply &reply)>;

    // Two joined ends: the host's and App's.
    static std::pair<std::unique_ptr<BinaryMessenger>, std::unique_ptr<BinaryMessenger>> createPair();

    ~BinaryMessenger() override;

    // `onReply` may be empty for messages that expect no answer.
    void send(const QString &channel, const QByteArray &message, ReplyHandler onReply = {});
    // An empty handler removes the channel's handler.
    void setMessageHandler(const QString &channel, MessageHandler handler);
    bool hasMessageHandler(const QString &channel) const;

private:
    BinaryMessenger() = default;
    void deliver(const QString &channel, const QByteArray &message, QPointer<BinaryMessenger> sender,
                 ReplyHandler onReply);
    void post(std::function<void()> task);

    QPointer<BinaryMessenger> _peer;
    QHash<QString, MessageHandler> _handlers;
};

} // namespace platform::engine
