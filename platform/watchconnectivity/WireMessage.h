#pragma once

#include "SessionTypes.h"

#include "platform/engine/EncodableValue.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform::watchconnectivity {

using platform::engine::EncodableMap;
using platform::engine::EncodableValue;

// The session protocol, shared by both ends. Each frame (FrameReader.h) holds one map
// encoded with the engine's StandardMessageCodec:
//   {"kind": "welcome", "body": context map or null}     first frame to an accepted watch
//   {"kind": "busy"}                                      to a watch turned away; then close
//   {"kind": "context", "body": context map}              a newer application context
//   {"kind": "message", "id": int, "body": map}           watch -> phone, wants a reply
//   {"kind": "reply", "id": int, "body": map}             phone -> watch
//   {"kind": "failure", "id": int, "code": int, "text": text}  no reply will come (SessionErrorCode)
// A payload that is not one of these ends the connection; a message body that is not a
// map with text keys is answered with a failure.
enum class WireKind {
    Welcome, // phone -> watch on accepting: the kept application context, or null
    Busy,    // phone -> watch: another watch holds the session; the connection closes
    Context, // phone -> watch: a new application context
    Message, // watch -> phone: a message that wants a reply
    Reply,   // phone -> watch: the reply to message `id`
    Failure, // phone -> watch: message `id` gets no reply, and why
};

struct WireMessage
{
    WireKind kind = WireKind::Message;
    qint64 id = 0;                                             // Message, Reply, Failure
    EncodableValue body;                                       // Welcome, Context, Message, Reply
    SessionErrorCode error = SessionErrorCode::MessageRefused; // Failure
    QString text;                                              // Failure
};

QByteArray encodeWireMessage(const WireMessage &message);
// nullopt when the payload is not a well-formed wire message.
std::optional<WireMessage> decodeWireMessage(const QByteArray &payload);

// The only shape of message, reply and context the session carries.
bool isTextKeyedMap(const EncodableValue &value);
bool hasTextKeys(const EncodableMap &map);

} // namespace platform::watchconnectivity
