#pragma once

// The phone end of the watch session inside the test process, answering as the test says.
// Header-only; the watch tests include it and link pelzu_platform_watchconnectivity.

#include "platform/engine/EncodableValue.h"
#include "platform/watchconnectivity/PhoneSideSession.h"
#include "support/EventLoop.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace watchtest {

using platform::engine::EncodableList;
using platform::engine::EncodableMap;
using platform::engine::EncodableValue;

// A real PhoneSideSession on `runtime` whose delegate records every message and answers
// with `answer`; an answer of none holds the message until the test replies through
// held() (or drops it with release(), which tells the watch that no reply comes).
class ScriptedPhone final : public platform::watchconnectivity::PhoneSideSessionDelegate
{
public:
    using Answer = std::function<std::optional<EncodableMap>(const EncodableMap &message)>;

    struct Received
    {
        EncodableMap message;
        platform::watchconnectivity::ReplyHandler reply;
    };

    explicit ScriptedPhone(const QString &runtime)
        : session(std::make_unique<platform::watchconnectivity::PhoneSideSession>(
              platform::watchconnectivity::PhoneSideSession::Options{runtime}))
    {
        session->setDelegate(this);
        session->activate();
        testsupport::runUntil(
            [&] { return session->activationState() == platform::watchconnectivity::ActivationState::Activated; });
    }
    ~ScriptedPhone() override { session->setDelegate(nullptr); }

    bool isActivated() const
    {
        return session->activationState() == platform::watchconnectivity::ActivationState::Activated;
    }

    // The "action" of every message, in arrival order.
    QStringList actions() const
    {
        QStringList found;
        for (const Received &r : received)
            found << r.message.value(QStringView(u"action")).toString();
        return found;
    }
    qsizetype count(const QString &action) const { return actions().count(action); }

    // The messages with `action` not answered yet, oldest first.
    QList<Received *> held(const QString &action)
    {
        QList<Received *> found;
        for (Received &r : received) {
            if (r.message.value(QStringView(u"action")).toString() == action && !r.reply.hasReplied())
                found << &r;
        }
        return found;
    }
    // Replies to the oldest held message with `action`, waiting for one to arrive; false
    // when none came.
    bool replyNext(const QString &action, const EncodableMap &reply)
    {
        if (!testsupport::runUntil([&] { return !held(action).isEmpty(); }))
            return false;
        return held(action).first()->reply(reply);
    }

    void activationDidComplete(platform::watchconnectivity::ActivationState,
                               const std::optional<platform::watchconnectivity::SessionError> &) override
    {
    }
    void didReceiveMessage(const EncodableMap &message, const platform::watchconnectivity::ReplyHandler &reply) override
    {
        received.append({message, reply});
        if (!answer)
            return;
        if (const std::optional<EncodableMap> a = answer(message))
            reply(*a);
    }

    Answer answer;
    QList<Received> received;
    std::unique_ptr<platform::watchconnectivity::PhoneSideSession> session;
};

inline EncodableMap deviceEntry(std::int64_t id, const QString &name, const QString &mac)
{
    return EncodableMap{{"id", id}, {"name", name}, {"macAddress", mac}};
}

inline EncodableMap devicesPayload(std::initializer_list<EncodableMap> entries)
{
    EncodableList list;
    for (const EncodableMap &entry : entries)
        list.push_back(entry);
    return EncodableMap{{"devices", list}};
}

inline EncodableMap statusesReply(std::initializer_list<EncodableMap::Entry> entries)
{
    return EncodableMap{{"statuses", EncodableMap(entries)}};
}

} // namespace watchtest
