/*
 * Defines the session's logging category and turns each session error code into its enumerator's
 * name as text.
 */
#include "SessionTypes.h"
#include "SessionLog.h"

namespace platform::watchconnectivity {

// Logging rules use this category name to enable or silence these lines.
Q_LOGGING_CATEGORY(lcWatchSession, "pelzu.watchconnectivity")

QString toString(SessionErrorCode code)
{
    // Each enumerator has its own case, so a code added without a case here falls through to
    // Unknown.
    switch (code) {
    case SessionErrorCode::SetupFailed:
        return QStringLiteral("SetupFailed");
    case SessionErrorCode::NotActivated:
        return QStringLiteral("NotActivated");
    case SessionErrorCode::NotReachable:
        return QStringLiteral("NotReachable");
    case SessionErrorCode::DeviceNotPaired:
        return QStringLiteral("DeviceNotPaired");
    case SessionErrorCode::WatchAppNotInstalled:
        return QStringLiteral("WatchAppNotInstalled");
    case SessionErrorCode::PayloadUnsupported:
        return QStringLiteral("PayloadUnsupported");
    case SessionErrorCode::PayloadTooLarge:
        return QStringLiteral("PayloadTooLarge");
    case SessionErrorCode::PeerDisconnected:
        return QStringLiteral("PeerDisconnected");
    case SessionErrorCode::ReplyTimedOut:
        return QStringLiteral("ReplyTimedOut");
    case SessionErrorCode::NoReply:
        return QStringLiteral("NoReply");
    case SessionErrorCode::MessageRefused:
        return QStringLiteral("MessageRefused");
    }
    // Reached only for a value outside the enumerators, such as one cast from a number.
    return QStringLiteral("Unknown");
}

} // namespace platform::watchconnectivity
