#pragma once

#include <QString>

#include <optional>

namespace platform::watchconnectivity {

enum class ActivationState {
    NotActivated = 0,
    Inactive = 1,
    Activated = 2,
};

// The numbers travel in failure frames between the two ends: never renumber.
enum class SessionErrorCode {
    SetupFailed = 1,          // runtime folder, socket or pairing record could not be made safely
    NotActivated = 2,         // the session has not completed activation
    NotReachable = 3,         // no peer is connected
    DeviceNotPaired = 4,      // no watch has ever started (no pairing record)
    WatchAppNotInstalled = 5, // likewise: the record is what says the watch application exists
    PayloadUnsupported = 6,   // not a map with text keys, or a value the codec cannot carry
    PayloadTooLarge = 7,      // encoded form larger than one frame may be
    PeerDisconnected = 8,     // the connection ended before the reply came
    ReplyTimedOut = 9,        // no reply within the sender's bound
    NoReply = 10,             // the receiver dropped the message without replying
    MessageRefused = 11,      // the receiver refused the message (shape or no handler)
};

struct SessionError
{
    SessionErrorCode code;
    QString message;
};

QString toString(SessionErrorCode code);

} // namespace platform::watchconnectivity
